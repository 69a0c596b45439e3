/*
 * Swings a hint picture sideways during play until the joystick is pushed past a threshold, then
 * hides it and stores that in the preferences. Awake must run first: it reads the stored flag and
 * the picture's resting place, which Update works from.
 */
#include "gameplay/SteerHint.h"

#include <cmath>

#include "engine/FieldCodecs.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "framework/GameManager.h"

using Framework::GameManager;
using Framework::GameState;

void SteerHint::Reflect(engine::Fields<SteerHint>& f) {
  f.Field("joystick", &SteerHint::joystick).Required("point it at the game view's Joystick")
      .Field("group", &SteerHint::group).Required("point it at the object holding the hint's hand and words")
      .Field("hand", &SteerHint::hand).Required("point it at the hint's picture (an object with a UIRect)")
      .Field("swing", &SteerHint::swing)
      .Field("period", &SteerHint::period)
      .Field("learnedDeflection", &SteerHint::learnedDeflection);
}

void SteerHint::Awake() {
  learned_ = engine::Prefs::GetInt(kLearnedKey, 0) == 1;
  if (hand) {
    restMin_ = hand->offsetMin;
    restMax_ = hand->offsetMax;
  }
  Show(false);
}

void SteerHint::Show(bool on) {
  if (group && group->activeSelf() != on) group->SetActive(on);
}

void SteerHint::Update() {
  if (learned_ || !hand || !group) return;
  const GameManager* gm = GameManager::Instance();
  // Only a level in play can be steered; menus and the end run keep it hidden.
  const bool playing = gm && gm->activeState == GameState::InGame;
  if (playing && joystick && std::abs(joystick->Horizontal()) > learnedDeflection) {
    learned_ = true;
    engine::Prefs::SetInt(kLearnedKey, 1);
    Show(false);
    return;
  }
  Show(playing);
  if (!playing) return;
  clock_ += engine::Time::deltaTime();
  // With period 1.6 and swing 160 the hand is 160 to one side at 0.4 s, back at 0.8 s and 160 to
  // the other side at 1.2 s. A period of 0 or less leaves it at rest.
  const float phase = period > 0 ? std::sin(clock_ * 6.2831853f / period) : 0.0f;
  const engine::Vector2 shift(phase * swing, 0);
  // Offsets start from the stored place each frame, so no drift builds up.
  hand->offsetMin = restMin_ + shift;
  hand->offsetMax = restMax_ + shift;
}
