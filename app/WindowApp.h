#pragma once
#include <memory>
#include <string>

#include "app/Options.h"

namespace engine {
class World;
}

namespace app {

// The exit code when there is no display to open the window on, so scripts
// can fall back to a headless run.
constexpr int kExitNoDisplay = 3;

class WindowInput;
class WindowLoop;

// Tick-and-draw cost of the frames drawn so far, in milliseconds.
struct FrameFigures {
  long long frames = 0;
  double totalMs = 0, worstMs = 0, lastMs = 0;
  void Add(double ms) {
    ++frames;
    totalMs += ms;
    lastMs = ms;
    if (ms > worstMs) worstMs = ms;
  }
  double MeanMs() const { return frames > 0 ? totalMs / static_cast<double>(frames) : 0.0; }
};

// A game played in a window, one frame at a time: the desktop drives it in a
// loop of its own, a browser from its animation frames.
class WindowSession {
 public:
  // Opens the window, loads the scene list and starts the first scene. Null
  // with *exitCode set when there is no window to play in (kExitNoDisplay
  // without a display). Throws engine::SceneLoadError for broken scenes.
  static std::unique_ptr<WindowSession> Open(const Options& o, int* exitCode);
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Takes the events, then ticks and draws unless suspended. False once the
  // game is over (window closed, quit asked).
  bool Frame();
  // Seconds to wait before the next frame so frames keep to the display's rate.
  double SleepBeforeNextFrame();

  engine::World& world();
  WindowLoop& loop();
  const WindowInput& input() const;
  WindowInput& input();
  const FrameFigures& figures() const;

 private:
  WindowSession();
  struct Parts;
  std::unique_ptr<Parts> p_;
};

// Opens a window and plays. Without a display it says what to run instead
// and returns kExitNoDisplay. Returns the process exit code.
int RunWindow(const Options& o);
// The PNG the window shows as its icon (installed beside the data, else the
// source tree's copy); empty when neither is there.
std::string WindowIconFile();
// Renders offscreen and writes frame `o.frames` to a PNG.
int RunScreenshot(const Options& o);

}  // namespace app
