// Cost of one committed preference write: the game saves its whole profile
// (about 350 bytes of JSON) on every coin pickup.
#include <benchmark/benchmark.h>

#include <string>

#include "../FreshDataDirMain.h"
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

int main(int argc, char** argv) { return RunBenchmarksInFreshDataDir(argc, argv); }
