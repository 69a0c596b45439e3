/*
 * Finds the moments for a sound by comparing this frame's game state, coin balance and portal
 * readiness with the copies kept from the frame before. Start takes the first copies; Update plays
 * what a difference calls for and then stores the new values, so one change gives one sound. The
 * eating crunch is the exception and runs on a countdown.
 */
#include "presentation/GameSounds.h"

#include "engine/FieldCodecs.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "framework/LeaderState.h"
#include "presentation/SoundBank.h"

using Framework::GameState;

void GameSounds::Reflect(engine::Fields<GameSounds>& f) {
  f.Field("digInterval", &GameSounds::digInterval)
      .Field("digVolume", &GameSounds::digVolume)
      .Field("coinVolume", &GameSounds::coinVolume);
}

// Seeds the remembered values, so that a saved balance of 50 is not taken for a rise from the
// default 0.
void GameSounds::Start() {
  leader_ = engine::FindObjectOfType<Framework::LeaderState>();
  if (const Framework::GameManager* gm = Framework::GameManager::Instance()) {
    lastState_ = gm->activeState;
    lastCoins_ = gm->activeProfile.coins;
  }
  if (leader_) lastPortalReady_ = leader_->isPortalReady();
}

void GameSounds::Update() {
  const Framework::GameManager* gm = Framework::GameManager::Instance();
  const SoundBank* bank = SoundBank::Instance();
  if (!gm || !bank) return;
  const GameState state = gm->activeState;
  const int coins = gm->activeProfile.coins;
  // Only pickups and the end-of-level reward ring; shop spending is silent.
  if (state != GameState::NotInGame && coins > lastCoins_) SoundBank::Play(bank->coinSound, coinVolume);
  // Leaving EOL counts as a win, leaving InGame directly as a fail; both tests need the old
  // lastState_, so they come before it is overwritten.
  if (lastState_ == GameState::EOL && state == GameState::NotInGame) SoundBank::Play(bank->winLevelSound);
  if (lastState_ == GameState::InGame && state == GameState::NotInGame) SoundBank::Play(bank->loseLevelSound);
  lastState_ = state;
  // Stored outside a run too: after spending from 100 down to 60, the next pickup to 61 still
  // rings.
  lastCoins_ = coins;

  if (!leader_) return;
  const bool portalReady = leader_->isPortalReady();
  // The gate cooldown starts the moment the leader passes a gate.
  if (lastPortalReady_ && !portalReady) SoundBank::Play(bank->gateSound);
  lastPortalReady_ = portalReady;
  if (state == GameState::NotInGame || !leader_->IsEating()) {
    // A zeroed timer makes the first crunch sound on the first frame of eating, not one interval
    // later.
    digTimer_ = 0;
    return;
  }
  digTimer_ -= engine::Time::deltaTime();
  if (digTimer_ > 0) return;
  digTimer_ = digInterval;
  SoundBank::Play(bank->digSound, digVolume);
}
