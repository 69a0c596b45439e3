#pragma once
// Touch and key state for the current frame. The platform (SDL events, or the
// headless runner's input timeline) feeds it between frames; game code reads.
// On desktop the left mouse button stands in for one touch (finger id 0).
#include <set>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position{0};  // screen pixels, origin bottom-left
};

enum class Key { Space, Left, Right, Up, Down, Escape, Return, Count };

class Input {
 public:
  static int touchCount();
  static const Touch& GetTouch(int index);  // throws std::out_of_range
  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  // A gamepad's steering in [-1, 1]: the d-pad fully over while held, else
  // the left stick outside its dead zone, scaled to start from 0 at its edge.
  static float padHorizontal();
  static constexpr float kPadDeadZone = 0.2f;
  static Vector2 screenSize();
  // Pixels at the top of the screen kept clear of widgets (a notch).
  static float safeAreaTop();

  // ---- platform side ----
  // Called once per frame before World::Tick: ended touches drop out, began
  // ones become stationary, pressed/released edges clear.
  static void BeginFrame();
  static void SetTouch(int fingerId, TouchPhase phase, Vector2 position);
  static void SetKey(Key k, bool down);
  static void SetPadStick(float x);  // the left stick's raw sideways value, [-1, 1]
  static void SetPadDpad(bool left, bool right);
  static void SetScreenSize(Vector2 size);
  static void SetSafeAreaTop(float pixels);
  static void Reset();
};

}  // namespace engine
