#include "engine/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/FieldCodecs.h"
#include "engine/Input.h"
#include "engine/UI.h"
#include "engine/World.h"

namespace engine {

void Joystick::Reflect(Fields<Joystick>& f) {
  f.Field("radius", &Joystick::radius).Field("returnSpeed", &Joystick::returnSpeed).Field("playAreaTop", &Joystick::playAreaTop);
}

void Joystick::SetOverride(float horizontal) {
  overridden_ = true;
  horizontal_ = std::clamp(horizontal, -1.0f, 1.0f);
}

void Joystick::Press(int fingerId, Vector2 p) {
  if (fingerId_ >= 0) return;
  fingerId_ = fingerId;
  center_ = knob_ = p;
}

void Joystick::Drag(int fingerId, Vector2 p) {
  if (fingerId != fingerId_) return;
  Vector2 d = p - center_;
  const float len = glm::length(d);
  if (len > radius && len > 0) d *= radius / len;
  knob_ = center_ + d;
  if (!overridden_) {
    horizontal_ = radius > 0 ? d.x / radius : 0;
    vertical_ = radius > 0 ? d.y / radius : 0;
  }
}

void Joystick::Release(int fingerId) {
  if (fingerId != fingerId_) return;
  fingerId_ = -1;
}

void Joystick::Cancel() {
  fingerId_ = -1;
  overridden_ = false;
  horizontal_ = vertical_ = 0;
  knob_ = center_;
}

void Joystick::Update() {
  // Touch handling: the first touch that begins in the play area and not on a
  // button owns the stick until it ends.
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const Vector2 screen = Input::screenSize();
  const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
  const Vector2 canvasSize = canvas ? canvas->CanvasSizeFor(screen) : screen;
  for (int i = 0; i < Input::touchCount(); ++i) {
    const Touch& t = Input::GetTouch(i);
    const Vector2 p = t.position / scale;
    switch (t.phase) {
      case TouchPhase::Began:
        if (fingerId_ < 0 && p.y < canvasSize.y * playAreaTop && !HitTest(p, canvasSize)) Press(t.fingerId, p);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: Drag(t.fingerId, p); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: Release(t.fingerId); break;
    }
  }
  if (fingerId_ >= 0 || overridden_) return;
  // On desktop the arrow keys steer while no finger holds the stick; both
  // held cancel out. A gamepad steers when no key does.
  float keys = (Input::GetKey(Key::Right) ? 1.0f : 0.0f) - (Input::GetKey(Key::Left) ? 1.0f : 0.0f);
  if (keys == 0) keys = Input::padHorizontal();
  if (keys != 0) {
    horizontal_ = keys;
    vertical_ = 0;
    knob_ = center_;
    return;
  }
  // Let go: ease back to the middle.
  const float step = returnSpeed * Time::deltaTime();
  horizontal_ = MoveTowards(horizontal_, 0, step);
  vertical_ = MoveTowards(vertical_, 0, step);
  knob_ = center_;
}

}  // namespace engine
