#include "app/WindowLoop.h"

#include <algorithm>
#include <chrono>

namespace app {

namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr bool kPhone =
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    true;
#else
    false;
#endif

// A browser runs each frame from its own callback and stops calling it for a
// hidden page; a wait in there would freeze the page instead.
constexpr bool kWaitsWhileSuspended =
#ifdef __EMSCRIPTEN__
    false;
#else
    true;
#endif

}  // namespace

WindowLoop::WindowLoop(Hooks hooks, Clock now, bool pauseOnFocusLoss)
    : hooks_(std::move(hooks)), now_(std::move(now)), pauseOnFocusLoss_(pauseOnFocusLoss), last_(now_()) {}

WindowLoop::WindowLoop(Hooks hooks) : WindowLoop(std::move(hooks), SteadySeconds, kPhone) {}

void WindowLoop::Pump() {
  SDL_Event e;
  // The event the wait takes is handled here, not pushed back: a pushed event
  // queues behind the end of the poll pass below and would never be reached.
  if (kWaitsWhileSuspended && suspended() && SDL_WaitEventTimeout(&e, kSuspendedWaitMs)) Handle(e);
  while (running_ && SDL_PollEvent(&e)) Handle(e);
}

void WindowLoop::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: running_ = false; return;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: Set(kBackground, true); return;
    // Not on "will enter": the GL surface is back only once the app is in front.
    case SDL_APP_DIDENTERFOREGROUND: Set(kBackground, false); return;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_LOWMEMORY: return;
    case SDL_WINDOWEVENT: HandleWindow(e.window); return;
    default:
      if (hooks_.input) hooks_.input(e);
      return;
  }
}

void WindowLoop::HandleWindow(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      if (hooks_.resized) hooks_.resized();
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: Set(kHidden, true); return;
    // Window managers differ in which of these a restore sends; any of them
    // means the window is on screen again.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_EXPOSED: Set(kHidden, false); return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (pauseOnFocusLoss_) Set(kUnfocused, true);
      // Frozen behind another window, a level would look hung; paused, it
      // waits on its own panel for RESUME.
      else if (hooks_.focusLost) hooks_.focusLost();
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (pauseOnFocusLoss_) Set(kUnfocused, false);
      return;
    default: return;
  }
}

void WindowLoop::Set(Reason r, bool on) {
  const bool was = suspended();
  reasons_ = on ? (reasons_ | r) : (reasons_ & ~static_cast<unsigned>(r));
  if (suspended() == was) return;
  // The time away is not game time: the clock restarts at the resume.
  if (!suspended()) last_ = now_();
  if (hooks_.suspend) hooks_.suspend(suspended());
}

double FramePacer::SleepAt(double now, int refreshHz) {
  constexpr int kUnknownRefreshHz = 60;
  const double period = 1.0 / (refreshHz > 0 ? refreshHz : kUnknownRefreshHz);
  const double next = due_ + period;
  // The first frame, a slow one, or a clock that stepped back: count from here.
  if (!started_ || now >= next || now < due_) {
    started_ = true;
    due_ = now;
    return 0;
  }
  due_ = next;
  return next - now;
}

float WindowLoop::FrameTime() {
  const double now = now_();
  const double dt = std::max(0.0, now - last_);
  last_ = now;
  return static_cast<float>(std::min<double>(kMaxFrameTime, dt));
}

}  // namespace app
