// Whole-game figures: headless bot play in game seconds per wall second, and
// the frames a big crowd makes expensive (a gate that adds 2999 followers, a
// re-form of 3000, a scene reload with 3000).
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include "../FreshDataDir.h"
#include "app/Runner.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "gameplay/PlayerControl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// This thread's CPU seconds: on a loaded machine the wall clock also counts
// the time other processes held the core.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_BotPlay(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  double wall = 0;
  for (auto _ : state) {
    FreshDataDir data("play");
    app::RunOptions o;
    o.seconds = seconds;
    o.bot = true;
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(app::Runner::Run(o, app::InputTimeline()));
    wall += Seconds(t0);
  }
  state.counters["x_real_time"] = seconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_BotPlay)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game scene in play with `crowd` followers, the leader held on the open
// track before the first gate.
class CrowdScene {
 public:
  explicit CrowdScene(int crowd) : data_("crowd") {
    engine::Random::InitState(1);
    world_.LoadSceneList();
    world_.LoadSceneNow(1);
    world_.Tick(engine::World::kFixedDeltaTime);
    Framework::GameManager::Instance()->StartGameAtCurrentLevel();
    leader_ = world_.FindObjectOfType<PlayerControl>();
    Grow(crowd);
    Tick();
  }
  void Grow(int n) {
    for (int i = 0; i < n; ++i) leader_->SpawnFollower();
  }
  void Tick() {
    leader_->transform().SetPosition(engine::Vector3(0, 0, 2));
    world_.Tick(engine::World::kFixedDeltaTime);
  }
  engine::World& world() { return world_; }
  PlayerControl& leader() { return *leader_; }

 private:
  FreshDataDir data_;
  engine::World world_;
  PlayerControl* leader_ = nullptr;
};

void BM_CrowdTick(benchmark::State& state) {
  const int crowd = static_cast<int>(state.range(0));
  CrowdScene scene(crowd);
  for (auto _ : state) scene.Tick();
  state.counters["followers"] = scene.leader().followerCount();
  // One tick is one physics step at this frame time.
  state.counters["x_real_time"] = benchmark::Counter(engine::World::kFixedDeltaTime * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CrowdTick)->Arg(0)->Arg(190)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The slowest frame among the spawn and the frames after it (spawn effects
// end, followers settle), for a gate that takes the crowd from 1 to 3000.
void BM_GateAdds2999(benchmark::State& state) {
  double worst = 0, spawn = 0, first = 0, worstCpu = 0;
  for (auto _ : state) {
    CrowdScene scene(1);
    auto t0 = Clock::now();
    double c0 = ThreadCpuSeconds();
    scene.Grow(2999);
    spawn = Seconds(t0);
    const auto t1 = Clock::now();
    scene.Tick();
    first = Seconds(t1);
    worst = std::max(worst, Seconds(t0));
    worstCpu = std::max(worstCpu, ThreadCpuSeconds() - c0);
    for (int f = 0; f < 60; ++f) {
      t0 = Clock::now();
      c0 = ThreadCpuSeconds();
      scene.Tick();
      worst = std::max(worst, Seconds(t0));
      worstCpu = std::max(worstCpu, ThreadCpuSeconds() - c0);
    }
  }
  state.counters["worst_frame_ms"] = worst * 1e3;
  state.counters["worst_frame_cpu_ms"] = worstCpu * 1e3;
  // The gate's frame in two: the spawns themselves, then the tick that starts them.
  state.counters["spawn_ms"] = spawn * 1e3;
  state.counters["first_tick_ms"] = first * 1e3;
}
BENCHMARK(BM_GateAdds2999)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reform3000(benchmark::State& state) {
  CrowdScene scene(3000);
  double worst = 0;
  for (auto _ : state) {
    // The cooldown between re-forms runs out first.
    for (int f = 0; f < 40; ++f) scene.Tick();
    const auto t0 = Clock::now();
    scene.leader().ReformFollowers();
    scene.Tick();
    worst = std::max(worst, Seconds(t0));
  }
  state.counters["worst_frame_ms"] = worst * 1e3;
}
BENCHMARK(BM_Reform3000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reload3000(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    CrowdScene scene(3000);
    const auto t0 = Clock::now();
    scene.world().LoadSceneNow(1);
    worst = std::max(worst, Seconds(t0));
  }
  state.counters["reload_ms"] = worst * 1e3;
}
BENCHMARK(BM_Reload3000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
