/*
 * Keeps one process-wide state of touches, keys, pad and screen, written by the platform setters
 * and read by game code. SetKey records the held level and raises down and up edges, which last
 * until BeginFrame clears them. BeginFrame therefore has to run before the new frame's events are
 * fed, or it would wipe them. Ended touches likewise stay readable until the next BeginFrame.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

namespace {
struct InputState {
  std::vector<Touch> touches;
  bool held[static_cast<int>(Key::Count)] = {};
  bool down[static_cast<int>(Key::Count)] = {};
  bool up[static_cast<int>(Key::Count)] = {};
  Vector2 screen{540, 960};
  float safeTop = 0;
  float padStick = 0;
  bool padLeft = false, padRight = false;
};
InputState& S() {
  static InputState s;
  return s;
}
}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
const Touch& Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount())
    throw std::out_of_range("touch " + std::to_string(index) + " does not exist; check Input::touchCount() first");
  // The reference points into the vector, so a later SetTouch, BeginFrame or Reset can invalidate
  // it.
  return S().touches[index];
}
bool Input::GetKey(Key k) { return S().held[static_cast<int>(k)]; }
bool Input::GetKeyDown(Key k) { return S().down[static_cast<int>(k)]; }
bool Input::GetKeyUp(Key k) { return S().up[static_cast<int>(k)]; }
Vector2 Input::screenSize() { return S().screen; }

float Input::padHorizontal() {
  const InputState& s = S();
  // Both held cancel out, as the arrow keys do; the stick then counts.
  if (s.padLeft != s.padRight) return s.padRight ? 1.0f : -1.0f;
  const float x = std::clamp(s.padStick, -1.0f, 1.0f);
  // A resting stick is seldom exactly centred.
  if (std::abs(x) <= kPadDeadZone) return 0;
  // Rescales the travel past the dead zone so steering starts from 0 without a jump: a stick at
  // -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, then takes the sign back as -0.5.
  return std::copysign((std::abs(x) - kPadDeadZone) / (1 - kPadDeadZone), x);
}

void Input::SetPadStick(float x) { S().padStick = x; }

void Input::SetPadDpad(bool left, bool right) {
  S().padLeft = left;
  S().padRight = right;
}
float Input::safeAreaTop() { return S().safeTop; }
void Input::SetSafeAreaTop(float pixels) { S().safeTop = pixels < 0 ? 0 : pixels; }

void Input::BeginFrame() {
  auto& t = S().touches;
  t.erase(std::remove_if(t.begin(), t.end(), [](const Touch& x) { return x.phase == TouchPhase::Ended || x.phase == TouchPhase::Canceled; }),
          t.end());
  for (Touch& x : t)
    if (x.phase == TouchPhase::Began || x.phase == TouchPhase::Moved) x.phase = TouchPhase::Stationary;
  std::fill(std::begin(S().down), std::end(S().down), false);
  std::fill(std::begin(S().up), std::end(S().up), false);
}

void Input::SetTouch(int fingerId, TouchPhase phase, Vector2 position) {
  auto& t = S().touches;
  auto it = std::find_if(t.begin(), t.end(), [&](const Touch& x) { return x.fingerId == fingerId; });
  // An unknown finger is added in whatever phase it arrives.
  if (it == t.end()) {
    t.push_back({fingerId, phase, position});
    return;
  }
  // A touch that began this frame stays Began even if it also moved.
  if (!(it->phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->phase = phase;
  it->position = position;
}

void Input::SetKey(Key k, bool isDown) {
  const int i = static_cast<int>(k);
  // Edges need a change of the held level, so repeated presses raise nothing new. A press and
  // release within one frame leaves both edges set with the key not held.
  if (isDown && !S().held[i]) S().down[i] = true;
  if (!isDown && S().held[i]) S().up[i] = true;
  S().held[i] = isDown;
}

void Input::SetScreenSize(Vector2 size) { S().screen = size; }

// Restores the default 540 by 960 screen as well.
void Input::Reset() { S() = InputState{}; }

}  // namespace engine
