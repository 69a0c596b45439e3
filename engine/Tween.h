#pragma once
// Moves an object's local position to a target over a duration, easing out,
// calling back on every update and once on completion. The tween lives as a
// component on the object it moves, so it ends with that object; a newer
// move of the same object replaces an older one instead of fighting it.
#include <functional>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

class Tween : public Component {
 public:
  using Callback = std::function<void()>;

  // Starts at the object's current local position; ticks in Update.
  static Tween* MoveLocal(GameObject& target, const Vector3& to, float duration, Callback onUpdate = {},
                          Callback onComplete = {});
  // The default curve: fast start, gentle arrival.
  static float EaseOutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

  bool finished() const { return finished_; }
  float progress() const { return duration_ <= 0 ? 1.0f : Clamp01(elapsed_ / duration_); }
  // Stops where it is, without the completion callback.
  void Kill();

  void Update() override;

 private:
  void Finish(bool complete);
  Vector3 from_{0}, to_{0};
  float duration_ = 0;
  float elapsed_ = 0;
  bool finished_ = false;
  Callback onUpdate_, onComplete_;
};

}  // namespace engine
