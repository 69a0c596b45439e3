#pragma once
// A scripted input for headless runs: a JSON list of events at game times.
//
//   {"events": [
//     {"t": 1.5, "tap": "Canvas/MainView/PlayButton"},
//     {"t": 2.0, "joystick": 0.4},              // hold this deflection
//     {"t": 4.0, "joystick": null},             // let go
//     {"t": 2.0, "key": "Space", "down": true}, // Space, Left, Right, Up, Down, Escape, Return
//     {"t": 3.0, "touch": {"finger": 0, "phase": "Began", "x": 270, "y": 300}},
//     {"t": 2.5, "tap": "Canvas/SettingsView/AddScoreButton", "every": 0.25, "while": "InGame"}
//   ]}
//
// "every" repeats a tap at that interval for as long as the game state named
// by "while" holds (checked before each repeat, the first tap included).
//
// An event runs before the first frame that starts at or after its time. Times
// count ticked seconds, which a pause does not stop. Taps on the debug
// controls need the run's debug option (--debug).
#include <optional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Reflect.h"

namespace app {

struct InputEvent {
  double t = 0;
  enum class Kind { Tap, Joystick, JoystickRelease, Key, Touch } kind = Kind::Tap;
  std::string path;           // Tap
  float value = 0;            // Joystick
  engine::Key key = engine::Key::Space;
  bool down = true;           // Key
  int finger = 0;             // Touch
  engine::TouchPhase phase = engine::TouchPhase::Began;
  engine::Vector2 position{0};
  double every = 0;        // > 0: a repeating tap
  std::string whileState;  // the repeat runs while the game is in this state
};

class InputTimeline {
 public:
  // Throws std::runtime_error naming the file and the event that is wrong.
  static InputTimeline FromJson(const engine::Json& j, const std::string& file);
  static InputTimeline FromFile(const std::string& file);
  // Play, then the debug score control until the level is won, Resume, then
  // Next. Needs the debug controls.
  static InputTimeline Demo();

  // Events due at `now` that have not run yet, in time order. A repeating
  // event is taken while `stateIs(whileState)` holds and then comes back
  // `every` seconds later; once the state differs it is dropped.
  template <class StateIs>
  std::vector<InputEvent> TakeDue(double now, StateIs&& stateIs) {
    std::vector<InputEvent> due, again;
    while (next_ < events_.size() && events_[next_].t <= now + 1e-9) {
      InputEvent e = events_[next_++];
      if (e.every > 0) {
        if (!stateIs(e.whileState)) continue;
        InputEvent later = e;
        later.t += e.every;
        again.push_back(later);
      }
      due.push_back(e);
    }
    for (const InputEvent& e : again) Insert(e);
    return due;
  }
  bool empty() const { return next_ >= events_.size(); }
  double lastTime() const { return events_.empty() ? 0 : events_.back().t; }

 private:
  void Insert(const InputEvent& e);
  std::vector<InputEvent> events_;
  size_t next_ = 0;
};

}  // namespace app
