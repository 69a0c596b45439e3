/*
 * Turns scripted input into a list of events sorted by time, which a run then consumes from the
 * front. Input from a file and the built-in demo both end in FromJson, so they pass the same
 * checks and get the same sort. The first bad event throws, so a caller never gets a partly read
 * timeline. During play, Insert puts repeating taps back among the events still to come and keeps
 * the time order that TakeDue relies on.
 */
#include "app/InputTimeline.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/World.h"

namespace app {

namespace {
// The position in this list is cast straight to engine::Key, so the order here must stay that of
// the enum.
const char* kKeys[] = {"Space", "Left", "Right", "Up", "Down", "Escape", "Return"};
// Cast by position to engine::TouchPhase, so the same rule of order holds.
const char* kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

// The array is taken by reference so that N follows its length when names are added. Matching is
// case-sensitive, and -1 means no match.
template <size_t N>
int IndexOf(const char* (&names)[N], const std::string& s) {
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<int>(i);
  return -1;
}
}  // namespace

InputTimeline InputTimeline::FromJson(const engine::Json& j, const std::string& file) {
  // Always throws, so the code after a check can rely on what was checked.
  auto fail = [&](size_t i, const std::string& what) {
    throw std::runtime_error(file + ": events[" + std::to_string(i) + "]: " + what);
  };
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
    throw std::runtime_error(file + ": expected {\"events\": [ ... ]}; see the README's input format");
  InputTimeline tl;
  const auto& ev = j["events"];
  for (size_t i = 0; i < ev.size(); ++i) {
    const auto& e = ev[i];
    if (!e.is_object() || !e.contains("t") || !e["t"].is_number()) fail(i, "each event needs a number \"t\" (game seconds)");
    InputEvent x;
    x.t = e["t"].get<double>();
    if (x.t < 0) fail(i, "\"t\" must not be negative");
    // The first of tap, joystick, key and touch that is present decides the kind. An event with
    // both "tap" and "key" is a tap, and its "key" is ignored.
    if (e.contains("tap")) {
      if (!e["tap"].is_string()) fail(i, "\"tap\" takes an object path string");
      x.kind = InputEvent::Kind::Tap;
      x.path = e["tap"].get<std::string>();
      // A repeat needs "while" because leaving that state is what ends it. Without "every", a
      // "while" is ignored and the tap runs once.
      if (e.contains("every")) {
        if (!e["every"].is_number() || e["every"].get<double>() <= 0) fail(i, "\"every\" takes a number of seconds above 0");
        if (!e.contains("while") || !e["while"].is_string()) fail(i, "a repeating tap needs \"while\": a game state such as \"InGame\"");
        x.every = e["every"].get<double>();
        x.whileState = e["while"].get<std::string>();
      }
    } else if (e.contains("joystick")) {
      // Null is tested first, as the number check would refuse it. It differs from 0, which keeps
      // holding the stick at its centre.
      if (e["joystick"].is_null()) {
        x.kind = InputEvent::Kind::JoystickRelease;
      } else {
        if (!e["joystick"].is_number()) fail(i, "\"joystick\" takes a number in [-1, 1] or null");
        x.kind = InputEvent::Kind::Joystick;
        // Numbers out of range are clamped, not refused: 1.5 becomes 1.
        x.value = std::clamp(e["joystick"].get<float>(), -1.0f, 1.0f);
      }
    } else if (e.contains("key")) {
      const int k = e["key"].is_string() ? IndexOf(kKeys, e["key"].get<std::string>()) : -1;
      if (k < 0) fail(i, "\"key\" must be one of Space, Left, Right, Up, Down, Escape, Return");
      x.kind = InputEvent::Kind::Key;
      x.key = static_cast<engine::Key>(k);
      // Checked here because value() would throw the JSON library's own type error, which does not
      // name the file or the event.
      if (e.contains("down") && !e["down"].is_boolean()) fail(i, "\"down\" takes true or false, got " + engine::Shorten(e["down"]));
      x.down = e.value("down", true);
    } else if (e.contains("touch")) {
      const auto& t = e["touch"];
      const int ph = t.is_object() && t.contains("phase") && t["phase"].is_string() ? IndexOf(kPhases, t["phase"].get<std::string>()) : -1;
      if (ph < 0 || !t.contains("x") || !t.contains("y") || !t["x"].is_number() || !t["y"].is_number())
        fail(i, "\"touch\" takes {\"finger\": 0, \"phase\": \"Began|Moved|Stationary|Ended|Canceled\", \"x\": px, \"y\": px}");
      x.kind = InputEvent::Kind::Touch;
      // The upper bound matters because the number is read into an int below, where 4294967296
      // would not fit.
      if (t.contains("finger") && !(t["finger"].is_number_integer() && t["finger"].get<int64_t>() >= 0 && t["finger"].get<int64_t>() <= INT32_MAX))
        fail(i, "\"finger\" takes a finger number, 0 or above, got " + engine::Shorten(t["finger"]));
      x.finger = t.value("finger", 0);
      x.phase = static_cast<engine::TouchPhase>(ph);
      x.position = {t["x"].get<float>(), t["y"].get<float>()};
    } else {
      fail(i, "an event needs one of \"tap\", \"joystick\", \"key\", \"touch\"");
    }
    tl.events_.push_back(x);
  }
  // Stable, so events with equal times run in the order they were written, such as a key's down
  // and up both at 2.0.
  std::stable_sort(tl.events_.begin(), tl.events_.end(), [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  return tl;
}

InputTimeline InputTimeline::FromFile(const std::string& file) {
  if (!std::ifstream(file)) throw std::runtime_error(file + ": cannot open the input file; check the path");
  engine::Json j;
  try {
    j = engine::ReadJsonFile(file, file);
  } catch (const engine::SceneLoadError& e) {
    // Not a scene problem: passed on as a plain error so the run says so.
    throw std::runtime_error(e.what());
  }
  return FromJson(j, file);
}

InputTimeline InputTimeline::Demo() {
  // The boot scene hands over after 1 s; level 1 needs five points.
  engine::Json events = engine::Json::array();
  events.push_back({{"t", 1.5}, {"tap", "Canvas/MainView/PlayButton"}});
  events.push_back({{"t", 2.0}, {"tap", "Canvas/GameView/PauseButton"}});
  // Ten taps would run from 2.5 to 4.75, which ends before Resume at 6.0.
  events.push_back({{"t", 2.5}, {"tap", "Canvas/SettingsView/AddScoreButton"}, {"every", 0.25}, {"while", "InGame"}});
  // Level 10 at most needs ten taps. The panel pauses the game, so the win
  // view comes 3 s after Resume.
  events.push_back({{"t", 6.0}, {"tap", "Canvas/SettingsView/ResumeButton"}});
  // 3.5 s after Resume, half a second more than the win view needs.
  events.push_back({{"t", 9.5}, {"tap", "Canvas/WinView/NextButton"}});
  return FromJson({{"events", events}}, "(built-in demo input)");
}

// TakeDue calls this only after its loop, so a repeating tap runs at most once per call, even when
// its next time has already passed.
void InputTimeline::Insert(const InputEvent& e) {
  // The search starts at next_, so the event cannot land among those already taken. With 3.0 and
  // 4.0 still waiting, a repeat due at 3.0 goes between them, after its equal.
  auto at = std::upper_bound(events_.begin() + static_cast<long>(next_), events_.end(), e,
                             [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  events_.insert(at, e);
}

}  // namespace app
