// One UI frame of the real game scene's main menu (assets/scenes/game.json
// after its first frame: labels filled, main view and persistent view shown),
// drawn offscreen by the UiRenderer. Reports the draw calls per frame.
//   UiFrame/<width>:      walk + batch + submit + glFinish (the whole frame)
//   UiFrameCpu/<width>:   the same without waiting for the GPU (width 36: a
//                         tiny target, so nearly no fill - the submission cost)
// CROWDIG_UI_BENCH_PNG=/path/menu.png writes the 1080-wide frame once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "../FreshDataDir.h"
#include "engine/World.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiRenderer.h"

namespace {
using namespace engine;

// The game scene in a world of its own, with a throw-away data directory.
class MenuScene {
 public:
  MenuScene() : data_("ui") {
    world_ = std::make_unique<World>();
    world_->LoadSceneList();
    world_->LoadSceneNow(1);
    world_->Tick(1.0f / 60);  // the first frame fills the menu labels
  }
  ~MenuScene() {
    world_.reset();
  }
  World& world() { return *world_; }

 private:
  FreshDataDir data_;
  std::unique_ptr<World> world_;
};

void UiFrame(benchmark::State& state, bool finish) {
  const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
  std::string error;
  auto ctx = GraphicsContext::CreateOffscreen(64, 64, &error);
  if (!ctx) {
    state.SkipWithError(("no offscreen context: " + error).c_str());
    return;
  }
  {
    MenuScene scene;
    Renderer renderer;
    UiRenderer ui(renderer);
    RenderTexture target(width, height);
    RenderTexture::SetActive(&target);
    int calls = ui.Draw(scene.world(), {width, height});  // builds the sprite and font atlases
    glFinish();
    if (const char* png = std::getenv("CROWDIG_UI_BENCH_PNG"); png && width == 1080 && finish) {
      RenderTexture::ClearActive(Color(0.56f, 0.83f, 1.0f, 1));  // the scene's sky, for a readable picture
      ui.Draw(scene.world(), {width, height});
      RenderTexture::ReadActivePixels(0, 0, width, height, TextureFormat::RGBA8).WritePNG(png);
    }
    for (auto _ : state) {
      renderer.BeginFrame();
      RenderTexture::ClearActive(Color::Black(), false);
      calls = ui.Draw(scene.world(), {width, height});
      if (finish) glFinish();
    }
    glFinish();
    state.counters["draw_calls"] = calls;
    state.counters["triangles"] = static_cast<double>(renderer.stats().triangles);
    RenderTexture::SetActive(nullptr);
  }
}

void BM_UiFrame(benchmark::State& state) { UiFrame(state, true); }
void BM_UiFrameCpu(benchmark::State& state) { UiFrame(state, false); }
BENCHMARK(BM_UiFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameCpu)->Arg(36)->Arg(540)->Arg(1080)->Unit(benchmark::kMicrosecond);

}  // namespace
