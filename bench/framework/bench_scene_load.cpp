// Cost of loading the game scene as a reload does it: unload the open scene,
// build the new one from its file and run every creation step.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "engine/World.h"

namespace {

void BM_LoadGameScene(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("crowdig_bench_scene_" + std::to_string(::getpid()));
  engine::Paths::SetDataDir(dir.string());
  engine::Prefs::Open(engine::Paths::Join(engine::Paths::DataDir(), "prefs.sqlite3"));
  engine::Log::SetQuiet(true);
  {
    engine::World world;
    world.LoadSceneList();
    world.LoadSceneNow(1);
    world.Tick(1.0f / 60);  // first frame too: the profile exists from here on
    for (auto _ : state) {
      world.LoadSceneNow(1);
      world.Tick(1.0f / 60);
      engine::Log::ClearCaptured();
    }
  }
  engine::Prefs::Close();
  engine::Paths::SetDataDir("");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMicrosecond);

}  // namespace
