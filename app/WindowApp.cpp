#include "app/WindowApp.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/WindowFit.h"
#include "app/WindowLoop.h"
#include "app/Screenshot.h"
#include "app/WindowInput.h"
#include "app/ScriptedRun.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "digging/DigRender.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"

namespace app {

namespace {

constexpr int kWindowW = 540, kWindowH = 960;

// SDL falls back to drivers that draw nowhere when it finds no display;
// playing in a window nobody can see would only burn the CPU.
bool DrawsNowhere(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

int NoDisplay(const std::string& why) {
  std::fprintf(stderr,
               "crowdig: no display to open the game window on (%s).\n"
               "  Play without a window: crowdig --headless --bot (or --input FILE), or crowdig --screenshot FILE;\n"
               "  or set DISPLAY (X11) or WAYLAND_DISPLAY to a running display.\n",
               why.c_str());
  return kExitNoDisplay;
}

// The usable area of the window's display, or nothing when SDL cannot tell.
std::optional<ScreenRect> UsableBounds(int display) {
  SDL_Rect r;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
  return ScreenRect{r.x, r.y, r.w, r.h};
}

// Keeps the window's frame inside the usable area of its display: a
// 960-point window centred on a 768-pixel screen would start above its top
// edge. The window manager's frame is known only some events after the
// window is shown, so the window is placed once more when it appears; after
// that the player's moves, resizes and fullscreen are left alone.
class WindowPlacer {
 public:
  explicit WindowPlacer(SDL_Window* window) : window_(window) {}
  void Place() {
    const WindowBorders b = Borders();
    framed_ = b.top != 0 || b.left != 0 || b.bottom != 0 || b.right != 0;
    const std::optional<ScreenRect> usable = UsableBounds(SDL_GetWindowDisplayIndex(window_));
    if (!usable) return;
    const ScreenRect fit = FitWindow(*usable, b, kWindowW, kWindowH);
    SDL_SetWindowSize(window_, fit.w, fit.h);
    SDL_SetWindowPosition(window_, fit.x, fit.y);
  }
  // Cheap while unframed (SDL keeps the borders cached), nothing after.
  void PlaceIfFramed() {
    if (framed_) return;
    const WindowBorders b = Borders();
    if (b.top != 0 || b.left != 0 || b.bottom != 0 || b.right != 0) Place();
  }

 private:
  WindowBorders Borders() const {
    WindowBorders b;
    if (SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) b = {};
    return b;
  }
  SDL_Window* window_;
  bool framed_ = false;
};

}  // namespace

int RunWindow(const Options& o) {
  // The phone's back key arrives as a key instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
  // Held until the window is gone; the window holds its own reference.
  struct VideoRef {
    ~VideoRef() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  } videoRef;
  if (DrawsNowhere(SDL_GetCurrentVideoDriver()))
    return NoDisplay(std::string("SDL found only its \"") + SDL_GetCurrentVideoDriver() + "\" video driver");

  // Sized for the usable area from the start so the window manager never
  // sees an oversized window; placed again once its frame is known.
  ScreenRect size{0, 0, kWindowW, kWindowH};
  if (const std::optional<ScreenRect> usable = UsableBounds(0)) size = FitWindow(*usable, {}, kWindowW, kWindowH);
  std::string error;
  std::unique_ptr<engine::GraphicsContext> ctx = engine::GraphicsContext::CreateWindow("crowdig", size.w, size.h, &error);
  if (!ctx) {
    std::fprintf(stderr, "crowdig: cannot open the game window: %s\n", error.c_str());
    return 1;
  }
  WindowPlacer placer(ctx->window());
  placer.Place();
  engine::Random::InitState(o.run.seed);
  engine::Input::Reset();
  engine::World world(o.run.assetDir.empty() ? std::string(CROWDIG_ASSET_DIR) : o.run.assetDir);
  world.LoadSceneList();
  ValidateSceneList(world);
  world.LoadSceneNow(o.run.startScene);

  engine::Renderer renderer;
  // Cuts paint the trunks' face masks through this renderer while it lives.
  DigRender::SetRenderer(&renderer);
  struct ClearDigRenderer {
    ~ClearDigRenderer() { DigRender::SetRenderer(nullptr); }
  } clearDigRenderer;
  engine::SceneRenderer scene(renderer);
  engine::UiRenderer ui(renderer);
  WindowInput input;
  auto updateScreen = [&] {
    int w = 0, h = 0;
    SDL_GetWindowSize(ctx->window(), &w, &h);
    const engine::Vector2 px(ctx->drawableSize());
    input.SetScreen(px, w > 0 ? px.x / static_cast<float>(w) : 1.0f);
  };
  updateScreen();
  const std::string audioNote = engine::AudioService::Get().OpenOutput();
  engine::Log::Info("crowdig: " + ctx->rendererName() + "; " + audioNote);

  using Clock = std::chrono::steady_clock;
  double frameMsTotal = 0, frameMsWorst = 0;  // for the exit line (--verbose)
  long long framesDrawn = 0;
  WindowLoop loop({.suspend =
                       [&](bool suspended) {
                         engine::AudioService::Get().SetSuspended(suspended);
                         if (suspended) input.CancelAll();
                       },
                   .resized =
                       [&] {
                         ctx->UpdateDrawableSize();
                         updateScreen();
                       },
                   .input = [&](const SDL_Event& e) { input.Handle(e); }});

  while (loop.running()) {
    engine::Input::BeginFrame();
    loop.Pump();
    if (!loop.running()) break;
    placer.PlaceIfFramed();
    // In the background nothing ticks or draws; Pump sleeps on the queue.
    if (loop.suspended()) continue;
    if (world.quitRequested()) break;

    const auto now = Clock::now();
    const float dt = loop.FrameTime();
    world.Tick(dt);
    engine::AudioService::Get().Update(&world, world.frameCount(), dt);

    const engine::Vector2Int px = ctx->drawableSize();
    renderer.BeginFrame();
    engine::RenderTexture::SetActive(nullptr);
    scene.Draw(world, px);
    // The UI model lays out and hit-tests below the same notch the renderer keeps clear.
    const float safeTop = o.fakeSafeArea ? FakeSafeAreaPixels(input.pixelsPerPoint()) : 0.0f;
    engine::Input::SetSafeAreaTop(safeTop);
    ui.Draw(world, px, safeTop);
    ctx->SwapBuffers();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
    frameMsTotal += ms;
    frameMsWorst = std::max(frameMsWorst, ms);
    ++framesDrawn;
  }
  engine::AudioService::Get().CloseOutput();
  if (framesDrawn > 0)
    engine::Log::Info("crowdig: " + std::to_string(framesDrawn) + " frames, mean " +
                      std::to_string(frameMsTotal / static_cast<double>(framesDrawn)) + " ms to tick and draw, worst " +
                      std::to_string(frameMsWorst) + " ms");
  return 0;
}

}  // namespace app
