#include "app/WindowApp.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "app/WindowFit.h"
#include "app/WindowLoop.h"
#include "app/Screenshot.h"
#include "app/WindowInput.h"
#include "app/ScriptedRun.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/audio/AudioService.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Gl.h"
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

// The display's refresh rate, or 0 when it does not say.
int RefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void ToggleFullscreen(SDL_Window* window) {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  // The desktop's own mode: no mode switch, and the game is letterboxed in it.
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    engine::Log::Warning(std::string("crowdig: cannot switch fullscreen: ") + SDL_GetError());
}

// Draws the game into an offscreen target of the letterbox's size and
// copies that into the middle of a black window: the scene and UI renderers
// draw over their whole target, so they cannot be pointed at part of one.
class LetterboxTarget {
 public:
  // Binds the target for `view`'s size; false when the view is the whole
  // drawable or the target cannot be made: draw straight to the window then.
  bool Begin(const ScreenRect& view, engine::Vector2Int drawable) {
    if (view.w == drawable.x && view.h == drawable.y) {
      target_.reset();
      return false;
    }
    if (!target_ || target_->width() != view.w || target_->height() != view.h)
      target_ = std::make_unique<engine::RenderTexture>(view.w, view.h, engine::TextureFormat::RGBA8, true);
    engine::RenderTexture::SetActive(target_.get());
    if (engine::RenderTexture::Active() != target_.get()) {
      target_.reset();
      return false;
    }
    return true;
  }
  void End(const ScreenRect& view) {
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    engine::RenderTexture::SetActive(nullptr);
    engine::RenderTexture::ClearActive(engine::Color(0, 0, 0, 1), false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(fbo));
    glBlitFramebuffer(0, 0, view.w, view.h, view.x, view.y, view.x + view.w, view.y + view.h, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    engine::RenderTexture::SetActive(nullptr);
  }

 private:
  std::unique_ptr<engine::RenderTexture> target_;
};

#ifndef __EMSCRIPTEN__  // a page shows its own icon (web/index.html)
// Without an icon the desktop shows SDL's generic one; the game plays on.
void SetWindowIcon(engine::GraphicsContext& ctx) {
  const std::string file = WindowIconFile();
  std::string error = file.empty() ? "the icons folder is missing; reinstall crowdig" : "";
  const engine::Image icon = file.empty() ? engine::Image() : engine::Image::ReadPNG(file, &error);
  if (icon.empty() || !ctx.SetWindowIcon(icon, &error)) engine::Log::Warning("crowdig: no window icon: " + error);
}
#endif

}  // namespace

std::string WindowIconFile() {
  const std::string dir = engine::Paths::DataFolder("icons", CROWDIG_ICON_DIR);
  return dir.empty() ? std::string() : engine::Paths::Join(dir, "crowdig.png");
}

// Everything a played window holds, in the order it is made; members are
// destroyed in reverse, so the GL objects go before the context and the
// video subsystem last.
struct WindowSession::Parts {
  // Held until the window is gone; the window holds its own reference.
  struct VideoRef {
    ~VideoRef() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  };
  // Takes the renderer back from the world, which outlives it.
  struct LentRenderer {
    engine::World& world;
    ~LentRenderer() { world.Lend<engine::Renderer>(nullptr); }
  };
  struct PadRef {
    WindowInput& input;
    ~PadRef() {
      input.CloseGamepads();
      SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
  };

  Parts(const Options& o, std::unique_ptr<engine::GraphicsContext> context)
      : options(o),
        ctx(std::move(context)),
        placer(ctx->window()),
        world(o.run.assetDir.empty() ? std::string(CROWDIG_ASSET_DIR) : o.run.assetDir),
        scene(renderer),
        ui(renderer),
        padRef{input},
        loop(Hooks()) {}

  WindowLoop::Hooks Hooks() {
    return {.suspend =
                [this](bool suspended) {
                  engine::AudioService::Get().SetSuspended(suspended);
                  if (suspended) input.CancelAll();
                },
            .resized =
                [this] {
                  ctx->UpdateDrawableSize();
                  UpdateScreen();
                },
            .input =
                [this](const SDL_Event& e) {
                  // F11 and Alt+Enter belong to the window, not the game.
                  if (e.type == SDL_KEYDOWN && WindowKeyOf(e.key) == WindowKey::ToggleFullscreen)
                    return ToggleFullscreen(ctx->window());
                  input.Handle(e);
                },
#ifdef __EMSCRIPTEN__
            // A page loses focus to the address bar or another frame while
            // still in view; the page being hidden is what suspends it.
            .focusLost = nullptr};
#else
            .focusLost = [] { PauseLevel(); }};
#endif
  }

  void UpdateScreen() {
    int w = 0, h = 0;
    SDL_GetWindowSize(ctx->window(), &w, &h);
    const engine::Vector2Int drawable = ctx->drawableSize();
    view = Letterbox(drawable.x, drawable.y);
    input.SetScreen(view, engine::Vector2(drawable), w > 0 ? static_cast<float>(drawable.x) / static_cast<float>(w) : 1.0f);
    refreshHz = RefreshRate(ctx->window());
  }

  Options options;
  VideoRef videoRef;
  std::unique_ptr<engine::GraphicsContext> ctx;
  WindowPlacer placer;
  engine::World world;
  engine::Renderer renderer;
  LentRenderer lentRenderer{world};
  engine::SceneRenderer scene;
  engine::UiRenderer ui;
  WindowInput input;
  ScreenRect view;
  int refreshHz = 0;
  LetterboxTarget letterbox;
  PadRef padRef;
  BotPlayer bot;
  WindowLoop loop;
  FramePacer pacer;
  FrameFigures figures;
};

std::unique_ptr<WindowSession> WindowSession::Open(const Options& o, int* exitCode) {
  *exitCode = 0;
  // The phone's back key arrives as a key instead of closing the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *exitCode = NoDisplay(SDL_GetError());
    return nullptr;
  }
  if (DrawsNowhere(SDL_GetCurrentVideoDriver())) {
    *exitCode = NoDisplay(std::string("SDL found only its \"") + SDL_GetCurrentVideoDriver() + "\" video driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }

  // Sized for the usable area from the start so the window manager never
  // sees an oversized window; placed again once its frame is known.
  ScreenRect size{0, 0, kWindowW, kWindowH};
  if (const std::optional<ScreenRect> usable = UsableBounds(0)) size = FitWindow(*usable, {}, kWindowW, kWindowH);
  std::string error;
  std::unique_ptr<engine::GraphicsContext> ctx = engine::GraphicsContext::CreateWindow("crowdig", size.w, size.h, &error);
  if (!ctx) {
    std::fprintf(stderr, "crowdig: cannot open the game window: %s\n", error.c_str());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *exitCode = 1;
    return nullptr;
  }
#ifndef __EMSCRIPTEN__  // a page shows its own icon (web/index.html)
  SetWindowIcon(*ctx);
#endif
  engine::Random::InitState(o.run.seed);
  engine::Input::Reset();
  std::unique_ptr<WindowSession> session(new WindowSession());
  session->p_ = std::make_unique<Parts>(o, std::move(ctx));
  Parts& p = *session->p_;
  p.placer.Place();
  p.world.LoadSceneList();
  ValidateSceneList(p.world);
  p.world.LoadSceneNow(o.run.startScene);
  // Cuts paint the trunks' face masks through this renderer while it lives.
  p.world.Lend(&p.renderer);
  p.UpdateScreen();
  // Pads plugged in before the start are announced as added, like later ones.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    engine::Log::Info(std::string("crowdig: no gamepads (") + SDL_GetError() + ")");
  const std::string audioNote = engine::AudioService::Get().OpenOutput();
  // The one thing a player without sound needs to hear; SDL's reason is for --verbose.
  if (!engine::AudioService::Get().hasRealOutput()) std::fprintf(stderr, "crowdig: no audio device; playing silently\n");
  engine::Log::Info("crowdig: " + p.ctx->rendererName() + "; " + audioNote);
  return session;
}

WindowSession::WindowSession() = default;

WindowSession::~WindowSession() {
  if (!p_) return;
  engine::AudioService::Get().CloseOutput();
  const FrameFigures& f = p_->figures;
  if (f.frames > 0)
    engine::Log::Info("crowdig: " + std::to_string(f.frames) + " frames, mean " + std::to_string(f.MeanMs()) +
                      " ms to tick and draw, worst " + std::to_string(f.worstMs) + " ms");
}

bool WindowSession::Frame() {
  using Clock = std::chrono::steady_clock;
  Parts& p = *p_;
  engine::Input::BeginFrame();
  p.loop.Pump();
  if (!p.loop.running()) return false;
  p.placer.PlaceIfFramed();
  // In the background nothing ticks or draws; Pump sleeps on the queue.
  if (p.loop.suspended()) return true;
  if (p.world.quitRequested()) return false;

  const auto start = Clock::now();
  const float dt = p.loop.FrameTime();
  if (p.options.run.bot) p.bot.Step(p.world, nullptr);
  p.world.Tick(dt);
  engine::AudioService::Get().Update(&p.world, p.world.frameCount(), dt);

  p.renderer.BeginFrame();
  engine::RenderTexture::SetActive(nullptr);
  const bool boxed = p.letterbox.Begin(p.view, p.ctx->drawableSize());
  const engine::Vector2Int px = boxed ? engine::Vector2Int(p.view.w, p.view.h) : p.ctx->drawableSize();
  p.scene.Draw(p.world, px);
  // The UI model lays out and hit-tests below the same notch the renderer keeps clear.
  const float safeTop = p.options.fakeSafeArea ? FakeSafeAreaPixels(p.input.pixelsPerPoint()) : 0.0f;
  engine::Input::SetSafeAreaTop(safeTop);
  p.ui.Draw(p.world, px, safeTop);
  if (boxed) p.letterbox.End(p.view);
  p.ctx->SwapBuffers();
  p.figures.Add(std::chrono::duration<double>(Clock::now() - start).count() * 1000);
  return true;
}

double WindowSession::SleepBeforeNextFrame() {
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return p_->pacer.SleepAt(now, p_->refreshHz);
}

engine::World& WindowSession::world() { return p_->world; }
WindowLoop& WindowSession::loop() { return p_->loop; }
const WindowInput& WindowSession::input() const { return p_->input; }
WindowInput& WindowSession::input() { return p_->input; }
const FrameFigures& WindowSession::figures() const { return p_->figures; }

int RunWindow(const Options& o) {
  int exitCode = 0;
  std::unique_ptr<WindowSession> session = WindowSession::Open(o, &exitCode);
  if (!session) return exitCode;
  while (session->Frame()) {
    const double sleep = session->SleepBeforeNextFrame();
    if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
  }
  return 0;
}

}  // namespace app
