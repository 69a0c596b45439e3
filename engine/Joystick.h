#pragma once
// On-screen circular joystick. It appears where a finger (or the mouse) goes
// down in the play area, its knob is clamped to the circle, and Horizontal()
// is the knob's sideways deflection in [-1, 1] relative to the radius. After
// release the value eases back to 0. Touches that start on a button are left
// to the button. While no finger holds it, the Left and Right keys (arrows,
// A and D) deflect it fully, or else a gamepad's stick or d-pad. The
// headless runner drives the same value with SetOverride, which wins over all.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Reflect.h"

namespace engine {

class Joystick : public Component {
 public:
  float radius = 140;       // canvas points
  float returnSpeed = 8;    // deflection units per second while easing back
  float playAreaTop = 0.8f; // fraction of the screen height above which touches are ignored
  static void Reflect(Fields<Joystick>& f);

  float Horizontal() const { return horizontal_; }
  float Vertical() const { return vertical_; }
  bool active() const { return fingerId_ >= 0; }
  Vector2 center() const { return center_; }  // canvas points
  Vector2 knob() const { return knob_; }

  // Runner and tests: hold this deflection until ClearOverride.
  void SetOverride(float horizontal);
  void ClearOverride() { overridden_ = false; }

  // Feed a touch in canvas points (the app converts from screen pixels).
  void Press(int fingerId, Vector2 canvasPoint);
  void Drag(int fingerId, Vector2 canvasPoint);
  void Release(int fingerId);
  // Lets go of everything at once (finger and override) and centres the
  // stick, e.g. when a menu covers it and the finger's release would be missed.
  void Cancel();

  void Update() override;

 private:
  float horizontal_ = 0, vertical_ = 0;
  int fingerId_ = -1;
  Vector2 center_{0}, knob_{0};
  bool overridden_ = false;
};

}  // namespace engine
