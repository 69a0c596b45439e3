#pragma once
// The first-start lesson: a hand swings left and right over the joystick area
// while a level is played, until the player steers for the first time. That
// first steer is stored, so later starts never show the hand again.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Joystick.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/UI.h"

class SteerHint : public engine::Component {
 public:
  static constexpr const char* kLearnedKey = "SteerHintLearned";

  engine::Ref<engine::Joystick> joystick;
  engine::Ref<engine::GameObject> group;  // the hand and its words, shown and hidden
  engine::Ref<engine::UIRect> hand;       // moved sideways
  float swing = 160.0f;              // canvas points either side of its place
  float period = 1.6f;               // seconds for one swing there and back
  // Steering past this deflection counts as having learned the drag.
  float learnedDeflection = 0.25f;

  static void Reflect(engine::Fields<SteerHint>& f);

  void Awake() override;
  void Update() override;

  bool learned() const { return learned_; }
  bool showing() const { return group && group->activeSelf(); }

 private:
  void Show(bool on);

  bool learned_ = false;
  float clock_ = 0.0f;
  engine::Vector2 restMin_{0}, restMax_{0};
};
