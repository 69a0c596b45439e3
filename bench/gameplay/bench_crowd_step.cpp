// One physics step of the game scene in play with a crowd of followers: the
// leader's and every follower's step, the rigid-body moves and the trigger
// contacts of the whole crowd; per_follower is the tick's cost spread over
// the crowd.
#include <benchmark/benchmark.h>

#include "../FreshDataDir.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "gameplay/PlayerControl.h"

namespace {

void BM_PhysicsStepWithCrowd(benchmark::State& state) {
  const int crowd = static_cast<int>(state.range(0));
  FreshDataDir data("crowd");
  engine::Random::InitState(1);
  {
    engine::World world;
    world.LoadSceneList();
    world.LoadSceneNow(1);
    world.Tick(engine::World::kFixedDeltaTime);
    Framework::GameManager::Instance()->StartGameAtCurrentLevel();
    PlayerControl* leader = world.FindObjectOfType<PlayerControl>();
    for (int i = 0; i < crowd; ++i) leader->SpawnFollower();
    world.Tick(engine::World::kFixedDeltaTime);
    for (auto _ : state) {
      // Keep the run on the open track before the first gate, so every step
      // measures the same crowd.
      leader->transform().SetPosition(engine::Vector3(0, 0, 2));
      world.Tick(engine::World::kFixedDeltaTime);
    }
    state.counters["followers"] = leader->followerCount();
    if (crowd > 0)
      state.counters["per_follower"] = benchmark::Counter(static_cast<double>(state.iterations()) * crowd,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_PhysicsStepWithCrowd)->Arg(0)->Arg(190)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
