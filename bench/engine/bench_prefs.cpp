// Cost of one committed preference write: the game saves its whole profile
// (about 350 bytes of JSON) on every coin pickup.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Paths.h"
#include "engine/Prefs.h"

namespace {

void BM_PrefsSetString350(benchmark::State& state) {
  std::string value(350, 'x');
  int i = 0;
  for (auto _ : state) {
    // Vary the text a little so every write really changes the page.
    value[i % value.size()] = static_cast<char>('a' + i % 26);
    ++i;
    benchmark::DoNotOptimize(engine::Prefs::SetString("GameData", value));
  }
}
BENCHMARK(BM_PrefsSetString350);

}  // namespace

int main(int argc, char** argv) {
  std::string dir = (std::filesystem::temp_directory_path() / "crowdig-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  engine::Paths::SetDataDir(dir);
  if (!engine::Prefs::Open(engine::Paths::Join(dir, "prefs.sqlite3"))) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  engine::Prefs::Close();
  std::filesystem::remove_all(dir);
  return 0;
}
