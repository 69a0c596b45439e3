// Whole game frames of the real game scene in play, drawn offscreen: the
// world's tick, the 3D scene and the UI. Reports per frame
//   draw_calls (the most of any frame measured; scene_calls, ui_calls),
//   allocs_tick, allocs_scene, allocs_ui (operator new calls, averaged),
// for a crowd of 0, 190 and 3000 followers in steady play, and over the
// 0.45 s after a gate added 2999 followers at once (each with its spawn
// effect). BM_WallUploadPerCut: what a cut uploads of a dug wall mesh.
// Allocations are counted by this executable's operator new
// (AllocationCounter.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "AllocationCounter.h"
#include "digging/DigToolShape.h"
#include "digging/TrunkGrid.h"
#include "../FreshDataDir.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "framework/GameManager.h"
#include "gameplay/PlayerControl.h"

namespace {
using namespace engine;

constexpr Vector2Int kScreen{540, 960};
constexpr float kFrame = 1.0f / 60;

// The game scene in play, with a throw-away data directory and an offscreen
// target; followers are spawned the way a gate spawns them.
class GameFrames {
 public:
  explicit GameFrames(int followers)
      : data_("frame") {
    Random::InitState(1);
    renderer_ = std::make_unique<Renderer>();
    world_ = std::make_unique<World>();
    world_->Lend(renderer_.get());
    world_->LoadSceneList();
    world_->LoadSceneNow(1);
    world_->Tick(kFrame);
    Framework::GameManager::Instance()->StartGameAtCurrentLevel();
    leader_ = world_->FindObjectOfType<PlayerControl>();
    Spawn(followers);
    scene_ = std::make_unique<SceneRenderer>(*renderer_);
    ui_ = std::make_unique<UiRenderer>(*renderer_);
    target_ = std::make_unique<RenderTexture>(kScreen.x, kScreen.y, TextureFormat::RGBA8, true);
    RenderTexture::SetActive(target_.get());
  }
  ~GameFrames() {
    RenderTexture::SetActive(nullptr);
    ui_.reset();
    scene_.reset();
    world_.reset();  // before the renderer it was lent
    renderer_.reset();
  }

  void Spawn(int count) {
    for (int i = 0; i < count; ++i) leader_->SpawnFollower();
  }

  struct Frame {
    int sceneCalls = 0, uiCalls = 0;
    long long tickAllocs = 0, sceneAllocs = 0, uiAllocs = 0;
  };
  // One frame: tick, scene, UI; `hold` keeps the leader on the open track
  // before the first gate, so every frame sees the same crowd.
  Frame Step(bool hold) {
    Frame f;
    long long at = bench::AllocationCount();
    if (hold) leader_->transform().SetPosition(Vector3(0, 0, 2));
    world_->Tick(kFrame);
    f.tickAllocs = bench::AllocationCount() - at;
    at = bench::AllocationCount();
    renderer_->BeginFrame();
    f.sceneCalls = scene_->Draw(*world_, kScreen);
    f.sceneAllocs = bench::AllocationCount() - at;
    at = bench::AllocationCount();
    f.uiCalls = ui_->Draw(*world_, kScreen);
    f.uiAllocs = bench::AllocationCount() - at;
    return f;
  }

  int followers() const { return leader_->followerCount(); }
  int liveEffects() const {
    int n = 0;
    for (ParticleEmitter* e : world_->FindObjectsOfType<ParticleEmitter>())
      if (e->enabled() && !e->system().particles().empty()) ++n;
    return n;
  }

 private:
  FreshDataDir data_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<RenderTexture> target_;
  PlayerControl* leader_ = nullptr;
};

std::unique_ptr<GraphicsContext> Context(benchmark::State& state) {
  std::string error;
  auto ctx = GraphicsContext::CreateOffscreen(kScreen.x, kScreen.y, &error);
  if (!ctx) state.SkipWithError(("no offscreen context: " + error).c_str());
  return ctx;
}

// Counters over the measured frames: the worst frame's draw calls, the mean
// allocations of each part.
struct Totals {
  int maxCalls = 0, maxScene = 0, maxUi = 0;
  long long tick = 0, scene = 0, ui = 0, frames = 0;
  void Add(const GameFrames::Frame& f) {
    if (f.sceneCalls + f.uiCalls > maxCalls) maxCalls = f.sceneCalls + f.uiCalls, maxScene = f.sceneCalls, maxUi = f.uiCalls;
    tick += f.tickAllocs, scene += f.sceneAllocs, ui += f.uiAllocs;
    ++frames;
  }
  void Report(benchmark::State& state) const {
    const double n = static_cast<double>(std::max(1LL, frames));
    state.counters["draw_calls"] = maxCalls;
    state.counters["scene_calls"] = maxScene;
    state.counters["ui_calls"] = maxUi;
    state.counters["allocs_tick"] = static_cast<double>(tick) / n;
    state.counters["allocs_scene"] = static_cast<double>(scene) / n;
    state.counters["allocs_ui"] = static_cast<double>(ui) / n;
  }
};

void BM_SteadyPlayFrame(benchmark::State& state) {
  auto ctx = Context(state);
  if (!ctx) return;
  Totals totals;
  {
    GameFrames game(static_cast<int>(state.range(0)));
    // Settle: spawn pop-ins, first uploads, atlases and kept lists grow.
    for (int i = 0; i < 120; ++i) game.Step(true);
    for (auto _ : state) totals.Add(game.Step(true));
    state.counters["followers"] = game.followers();
  }
  totals.Report(state);
}
BENCHMARK(BM_SteadyPlayFrame)->Arg(0)->Arg(190)->Arg(3000)->Unit(benchmark::kMillisecond);

// Level 1 as it plays with nobody steering: the run, its cuts through the
// food and the followers they bring, for `range(0)` frames after the first.
// What these frames allocate is the cost of change (cuts, spawns), apart
// from the steady frames above.
void BM_RunningPlayFrame(benchmark::State& state) {
  auto ctx = Context(state);
  if (!ctx) return;
  Totals totals;
  for (auto _ : state) {
    state.PauseTiming();
    {
      GameFrames game(0);
      game.Step(false);  // the first draw loads shaders and fonts
      state.ResumeTiming();
      for (int i = 0; i < state.range(0); ++i) totals.Add(game.Step(false));
      state.PauseTiming();
      state.counters["followers"] = game.followers();
    }
    state.ResumeTiming();
  }
  totals.Report(state);
}
BENCHMARK(BM_RunningPlayFrame)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

// The frames of 0.45 s after a gate added 2999 followers to one: each new
// follower starts a spawn effect, all alive together.
void BM_FramesAfterBigGate(benchmark::State& state) {
  auto ctx = Context(state);
  if (!ctx) return;
  Totals totals;
  int effects = 0;
  GameFrames game(1);
  for (int i = 0; i < 30; ++i) game.Step(true);
  for (auto _ : state) {
    game.Spawn(2999);
    for (int i = 0; i < 27; ++i) {
      totals.Add(game.Step(true));
      effects = std::max(effects, game.liveEffects());
    }
  }
  state.counters["followers"] = game.followers();
  totals.Report(state);
  state.counters["live_effects"] = effects;
}
BENCHMARK(BM_FramesAfterBigGate)->Iterations(1)->Unit(benchmark::kMillisecond);

// A trunk dug along a winding path, its wall mesh synced to the GPU after
// every cut as a drawn frame does: bytes uploaded per cut against the whole
// mesh and against uploading from the first changed element to the end,
// buffer writes per cut, what the syncs allocate, how often the whole mesh
// went up and how often the buffers were made anew.
void BM_WallUploadPerCut(benchmark::State& state) {
  auto ctx = Context(state);
  if (!ctx) return;
  TrunkGrid grid;
  grid.blockSize = 0.5f;
  grid.resolutionX = 10;
  grid.resolutionY = 10;
  grid.depth = 2.0f;
  grid.Initialize();
  DigToolShape tool;
  tool.diameter = 1.2f;
  tool.previousTouchPoint = Vector2(2.5f, -0.3f);
  GpuMesh gpu;
  gpu.Sync(grid.edgeMesh);
  const uint64_t allocationsBefore = gpu.allocationCount();
  double uploaded = 0, whole = 0, fromFirst = 0, writes = 0, wholeUploads = 0;
  long long syncAllocs = 0;
  int64_t cuts = 0;
  float y = -0.3f, phase = 0;
  for (auto _ : state) {
    state.PauseTiming();
    y += 0.12f;
    if (y > grid.height + 0.3f) y = -0.3f, phase += 1.7f, tool.previousTouchPoint = Vector2(2.5f, y);
    bool cut = false;
    tool.FollowTo(Vector2(2.5f + 1.7f * std::sin(y * 1.3f + phase), y), [&](const IClip& c) {
      grid.ExecuteClip(c, ClipType::Sub);
      cut = true;
    });
    state.ResumeTiming();
    if (!cut) continue;
    const long long at = bench::AllocationCount();
    gpu.Sync(grid.edgeMesh);
    syncAllocs += bench::AllocationCount() - at;
    const GpuMesh::Upload& u = gpu.lastUpload();
    const size_t n = grid.edgeMesh.vertices.size(), t = grid.edgeMesh.triangles.size();
    uploaded += static_cast<double>(u.vertexCount * 8 * sizeof(float) + u.indexCount * sizeof(uint32_t));
    whole += static_cast<double>(n * 8 * sizeof(float) + t * sizeof(uint32_t));
    fromFirst += static_cast<double>((n - std::min(n, u.firstVertex)) * 8 * sizeof(float) +
                                     (t - std::min(t, u.firstIndex)) * sizeof(uint32_t));
    writes += u.ranges;
    wholeUploads += u.whole;
    ++cuts;
  }
  const double n = static_cast<double>(std::max<int64_t>(1, cuts));
  state.counters["uploaded_bytes"] = uploaded / n;
  state.counters["from_first_change_bytes"] = fromFirst / n;
  state.counters["whole_mesh_bytes"] = whole / n;
  state.counters["buffer_writes"] = writes / n;
  state.counters["allocs_sync"] = static_cast<double>(syncAllocs) / n;
  state.counters["whole_uploads"] = wholeUploads;
  state.counters["reallocations"] = static_cast<double>(gpu.allocationCount() - allocationsBefore);
  state.counters["cuts"] = static_cast<double>(cuts);
}
BENCHMARK(BM_WallUploadPerCut)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
