#pragma once
// The window's frame loop as a small state driven by SDL's events: running
// until a quit, suspended while the window cannot be seen or the app is in
// the background, and the game clock, which stands still while suspended.
// A desktop window that loses focus is not suspended: it asks the game to
// pause itself, so the player comes back to the pause panel.
#include <SDL2/SDL.h>

#include <functional>

namespace app {

class WindowLoop {
 public:
  // Seconds on a steady clock; tests pass their own.
  using Clock = std::function<double()>;
  struct Hooks {
    std::function<void(bool suspended)> suspend;  // audio off or on, touches ended
    std::function<void()> resized;
    std::function<void(const SDL_Event&)> input;  // everything the loop does not take
    std::function<void()> focusLost;               // desktop only: the game's own pause
  };
  // One long frame (a stall, a debugger) never becomes one big step of game time.
  static constexpr float kMaxFrameTime = 0.1f;
  // While suspended the loop sleeps on the event queue this long at a time.
  static constexpr int kSuspendedWaitMs = 250;

  // pauseOnFocusLoss: a phone loses focus when the system covers the app; a
  // desktop window keeps drawing behind another one and calls focusLost.
  WindowLoop(Hooks hooks, Clock now, bool pauseOnFocusLoss);
  // A steady clock, and focus loss pauses on phones only.
  explicit WindowLoop(Hooks hooks);

  // Takes every queued event. While suspended it first blocks until an event
  // comes (or kSuspendedWaitMs passes), so a minimized game costs no CPU.
  void Pump();
  void Handle(const SDL_Event& e);

  bool running() const { return running_; }
  bool suspended() const { return reasons_ != 0; }
  // Game time for the frame about to tick: real time since the last frame,
  // or since the resume when the loop was suspended in between, capped.
  float FrameTime();

 private:
  enum Reason : unsigned { kHidden = 1u, kBackground = 2u, kUnfocused = 4u };
  void Set(Reason r, bool on);
  void HandleWindow(const SDL_WindowEvent& w);

  Hooks hooks_;
  Clock now_;
  bool pauseOnFocusLoss_;
  bool running_ = true;
  unsigned reasons_ = 0;
  double last_;
};

// Keeps frames from coming faster than the display refreshes: a driver that
// ignores vsync would otherwise spin a core on a menu. Frames are due one
// period apart, so a sleep that wakes late is made up by the next one; a
// frame that ends past its successor's time starts the count afresh rather
// than rushing to catch up. A refresh rate the display does not report (0)
// counts as 60 Hz.
class FramePacer {
 public:
  // Seconds to sleep now, at the end of a frame (`now` on a steady clock),
  // before the next one starts.
  double SleepAt(double now, int refreshHz);

 private:
  double due_ = 0;  // when the frame that just ended was due to start
  bool started_ = false;
};

}  // namespace app
