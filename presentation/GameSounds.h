#pragma once
// Plays the sound bank's cues as the game goes: a coin ping when the balance
// grows during a run, a whoosh through a gate, a crunch repeated while the
// leader eats, a buzz on a fail and a jingle on a win. It only watches the
// game, so the gameplay code stays free of sound.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "framework/GameState.h"

namespace Framework {
class LeaderState;
}

class GameSounds : public engine::Component {
 public:
  float digInterval = 0.22f;  // seconds between crunches while eating
  float digVolume = 0.6f;
  float coinVolume = 0.8f;

  static void Reflect(engine::Fields<GameSounds>& f);

  void Start() override;
  void Update() override;

 private:
  engine::Ref<Framework::LeaderState> leader_;
  Framework::GameState lastState_ = Framework::GameState::NotInGame;
  int lastCoins_ = 0;
  bool lastPortalReady_ = true;
  float digTimer_ = 0;
};
