// Cost of loading scenes: a cold start as the headless runner does it (read
// the list, check every scene file, boot, reach the first game frame), and a
// reload of the game scene (unload the open scene, build the new one and run
// every creation step).
#include <benchmark/benchmark.h>

#include <memory>

#include "../FreshDataDir.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {

constexpr int kGameScene = 1;

// From an empty world to the end of the first frame of the game scene.
void BM_ColdStartToGameFrame(benchmark::State& state) {
  FreshDataDir data("scene");
  for (auto _ : state) {
    auto owned = std::make_unique<engine::World>();
    engine::World& world = *owned;
    world.LoadSceneList();
    for (int i = 0; i < static_cast<int>(world.sceneList().size()); ++i)
      if (!world.ValidateScene(i).empty()) state.SkipWithError("a scene file does not validate");
    world.LoadSceneNow(0);
    // The boot scene asks for the game scene after its splash second; the
    // frame after the load is the first game frame.
    for (int f = 0; f < 120 && world.activeSceneIndex() != kGameScene; ++f) world.Tick(1.0f / 60);
    world.Tick(1.0f / 60);
    if (world.activeSceneIndex() != kGameScene) state.SkipWithError("the boot scene never loaded the game scene");
    // Tearing down is not part of a start.
    state.PauseTiming();
    owned.reset();
    engine::Log::ClearCaptured();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdStartToGameFrame)->Unit(benchmark::kMillisecond);

void BM_LoadGameScene(benchmark::State& state) {
  FreshDataDir data("scene");
  engine::World world;
  world.LoadSceneList();
  world.LoadSceneNow(kGameScene);
  world.Tick(1.0f / 60);  // first frame too: the profile exists from here on
  for (auto _ : state) {
    world.LoadSceneNow(kGameScene);
    world.Tick(1.0f / 60);
    engine::Log::ClearCaptured();
  }
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMicrosecond);

}  // namespace
