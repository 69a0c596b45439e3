/*
 * Hides the active children when the view is enabled, fades the backdrop in and then shows them
 * again. timer_ holds the phase: negative when revealed, else the seconds waited.
 */
#include "presentation/DelayedReveal.h"

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"

void DelayedReveal::Reflect(engine::Fields<DelayedReveal>& f) { f.Field("delay", &DelayedReveal::delay); }

// Read before OnEnable sets the alpha to 0; otherwise the authored value would be lost.
void DelayedReveal::Awake() {
  if (const engine::UIImage* backdrop = GetComponent<engine::UIImage>()) backdropAlpha_ = backdrop->color.a;
}

void DelayedReveal::OnEnable() {
  // Nothing to wait for.
  if (delay <= 0.0f) return;
  held_.clear();
  for (engine::Transform* child : transform().children()) {
    engine::GameObject& go = child->gameObject();
    if (!go.activeSelf()) continue;
    held_.emplace_back(&go);
    go.SetActive(false);
  }
  if (engine::UIImage* backdrop = GetComponent<engine::UIImage>()) backdrop->color.a = 0.0f;
  timer_ = 0.0f;
}

void DelayedReveal::Update() {
  if (timer_ < 0.0f) return;
  timer_ += engine::Time::deltaTime();
  // With a delay of 0.5 and an authored alpha of 0.8, the backdrop has 0.4 after 0.25 s.
  if (engine::UIImage* backdrop = GetComponent<engine::UIImage>())
    backdrop->color.a = backdropAlpha_ * engine::Clamp01(timer_ / delay);
  if (timer_ >= delay) Finish();
}

void DelayedReveal::OnDisable() {
  if (timer_ >= 0.0f) Finish();
}

// Widgets destroyed during the wait are skipped.
void DelayedReveal::Finish() {
  timer_ = -1.0f;
  if (engine::UIImage* backdrop = GetComponent<engine::UIImage>()) backdrop->color.a = backdropAlpha_;
  for (const engine::Ref<engine::GameObject>& go : held_)
    if (go) go->SetActive(true);
  held_.clear();
}
