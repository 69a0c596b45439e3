#pragma once
// A view that arrives a moment after it is shown: its backdrop fades in and
// its widgets appear once `delay` has passed, so what happened in the world
// (the hit that failed the level) is seen first. The view counts as shown
// from the start; only its look waits.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

class DelayedReveal : public engine::Component {
 public:
  float delay = 0.5f;  // seconds of game time

  static void Reflect(engine::Fields<DelayedReveal>& f);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  // Hidden while waiting: the widgets are put back, ready for the next time.
  void OnDisable() override;

  bool revealed() const { return timer_ < 0.0f; }

 private:
  void Finish();

  float timer_ = -1.0f;  // below 0: revealed
  float backdropAlpha_ = 1.0f;
  // The widgets that were shown when the view came up; hidden ones stay hidden.
  std::vector<engine::Ref<engine::GameObject>> held_;
};
