/*
 * Exposes the clip fields to scene data and sends playback through one static call. Play asks for
 * the AudioManager only when a GameManager exists, and drops the sound silently when either is
 * missing.
 */
#include "presentation/SoundBank.h"

#include "engine/FieldCodecs.h"
#include "engine/World.h"
#include "framework/GameManager.h"
#include "presentation/AudioManager.h"

void SoundBank::Reflect(engine::Fields<SoundBank>& f) {
  f.Field("winLevelSound", &SoundBank::winLevelSound)
      .Field("loseLevelSound", &SoundBank::loseLevelSound)
      .Field("tapSound", &SoundBank::tapSound)
      .Field("coinSound", &SoundBank::coinSound)
      .Field("gateSound", &SoundBank::gateSound)
      .Field("digSound", &SoundBank::digSound)
      .Method("PlayTapSound", &SoundBank::PlayTapSound);
}

SoundBank* SoundBank::Instance() {
  // Can leave the result null: when the search finds no bank, the next call searches again.
  if (!_instance) _instance = engine::FindObjectOfType<SoundBank>();
  return _instance.get();
}

void SoundBank::PlayTapSound() { Play(tapSound); }

void SoundBank::Play(const engine::AudioClipRef& clip, float volume, float pitch) {
  Framework::GameManager* gm = Framework::GameManager::Instance();
  // Outside the game scene there is nobody to play through.
  AudioManager* audio = gm ? AudioManager::Instance() : nullptr;
  if (!audio) return;
  audio->PlaySound(clip, volume, pitch);
}
