#include "app/WindowApp.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/Runner.h"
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

constexpr float kMaxFrameTime = 0.1f;

// Without a display the built-in player plays for two minutes and the
// outcome is printed.
int RunHeadlessDemo(const Options& o) {
  RunOptions run = o.run;
  InputTimeline input;
  if (!o.inputFile.empty()) {
    input = InputTimeline::FromFile(o.inputFile);
  } else {
    run.bot = true;
    run.seconds = std::max(run.seconds, 120.0);
  }
  std::printf("%s\n", Runner::Run(run, std::move(input)).dump(2).c_str());
  return 0;
}

}  // namespace

int RunWindow(const Options& o) {
  // The phone's back key arrives as a key instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  std::string error;
  std::unique_ptr<engine::GraphicsContext> ctx = engine::GraphicsContext::CreateWindow("crowdig", 540, 960, &error);
  if (!ctx) {
    std::fprintf(stderr, "crowdig: cannot open a window (%s); the built-in player plays headless instead\n", error.c_str());
    return RunHeadlessDemo(o);
  }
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
  auto last = Clock::now();
  bool running = true, suspended = false;
  double frameMsTotal = 0, frameMsWorst = 0;  // for the exit line (--verbose)
  long long framesDrawn = 0;
  auto suspend = [&](bool s) {
    if (s == suspended) return;
    suspended = s;
    engine::AudioService::Get().SetSuspended(s);
    if (s) input.CancelAll();
    last = Clock::now();  // no time jump on return
  };

  while (running) {
    engine::Input::BeginFrame();
    SDL_Event e;
    // While in the background nothing ticks: sleep on the event queue.
    if (suspended && SDL_WaitEventTimeout(&e, 250)) SDL_PushEvent(&e);
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: running = false; break;
        case SDL_APP_WILLENTERBACKGROUND: suspend(true); break;
        case SDL_APP_DIDENTERFOREGROUND: suspend(false); break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
              ctx->UpdateDrawableSize();
              updateScreen();
              break;
            case SDL_WINDOWEVENT_MINIMIZED: suspend(true); break;
            case SDL_WINDOWEVENT_RESTORED: suspend(false); break;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
            case SDL_WINDOWEVENT_FOCUS_LOST: suspend(true); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: suspend(false); break;
#endif
            default: break;
          }
          break;
        default: input.Handle(e); break;
      }
    }
    if (!running) break;
    if (suspended) continue;
    if (world.quitRequested()) break;

    const auto now = Clock::now();
    const float dt = std::min(kMaxFrameTime, std::chrono::duration<float>(now - last).count());
    last = now;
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
