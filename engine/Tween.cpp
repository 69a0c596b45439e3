/*
 * Runs a move as a component on the moved object: MoveLocal ends older tweens and starts a new
 * one, Update advances it, and Finish closes it once.
 */
#include "engine/Tween.h"

#include "engine/World.h"

namespace engine {

Tween* Tween::MoveLocal(GameObject& target, const Vector3& to, float duration, Callback onUpdate, Callback onComplete) {
  for (Tween* older : target.GetComponents<Tween>()) older->Kill();
  Tween* t = target.AddComponent<Tween>();
  t->from_ = target.transform().localPosition();
  t->to_ = to;
  t->duration_ = duration;
  t->onUpdate_ = std::move(onUpdate);
  t->onComplete_ = std::move(onComplete);
  return t;
}

void Tween::Kill() { Finish(false); }

void Tween::Update() {
  if (finished_) return;
  elapsed_ += Time::deltaTime();
  const float p = progress();
  transform().SetLocalPosition(from_ + (to_ - from_) * EaseOutQuad(p));
  if (onUpdate_) onUpdate_();
  // If onUpdate_ killed the tween, Finish returns at once and onComplete_ is not called.
  if (p >= 1.0f) Finish(true);
}

void Tween::Finish(bool complete) {
  if (finished_) return;
  // Set before the callback, so a Kill from inside onComplete_ does nothing.
  finished_ = true;
  if (complete && onComplete_) onComplete_();
  if (gameObject().inWorld()) Destroy(this);
}

}  // namespace engine
