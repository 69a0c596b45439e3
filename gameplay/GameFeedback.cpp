/*
 * Turns a gameplay cue into an effect spawned at a position, a vibration, or both; static Fire
 * finds the scene's component through Instance and hands the cue to its Play.
 */
#include "gameplay/GameFeedback.h"

#include "engine/FieldCodecs.h"
#include "engine/Haptics.h"
#include "engine/World.h"
#include "framework/HapticsChoice.h"

void GameFeedback::Reflect(engine::Fields<GameFeedback>& f) {
  f.Field("coinFX", &GameFeedback::coinFX)
      .Field("gateFX", &GameFeedback::gateFX)
      .Field("gateBuzzMs", &GameFeedback::gateBuzzMs)
      .Field("failBuzzMs", &GameFeedback::failBuzzMs)
      .Field("winBuzzMs", &GameFeedback::winBuzzMs);
}

GameFeedback* GameFeedback::Instance() {
  // Searches only while the kept reference is empty, so a scene without the component repeats the
  // search on every cue.
  if (!instance_) instance_ = engine::FindObjectOfType<GameFeedback>();
  return instance_.get();
}

void GameFeedback::Start() { Framework::ApplyStoredHapticsChoice(); }

void GameFeedback::Fire(Cue cue, const engine::Vector3& at) {
  // With no component in the scene the cue is dropped uncounted, so callers need no check.
  if (GameFeedback* f = Instance()) f->Play(cue, at);
}

void GameFeedback::Play(Cue cue, const engine::Vector3& at) {
  // The cue's value is the index, so a new Cue needs its own slot in fired_.
  ++fired_[static_cast<size_t>(cue)];
  switch (cue) {
    case Cue::Coin:
      if (coinFX) engine::world().Instantiate(coinFX, at, engine::Quaternion(1, 0, 0, 0));
      break;
    case Cue::Gate:
      if (gateFX) engine::world().Instantiate(gateFX, at, engine::Quaternion(1, 0, 0, 0));
      // Outside the if: a gate buzzes even when gateFX is unset.
      engine::Haptics::Vibrate(gateBuzzMs);
      break;
    case Cue::Finish: break;  // the confetti group plays itself; see PlayerControl::EnterFinish
    case Cue::Fail: engine::Haptics::Vibrate(failBuzzMs); break;
    case Cue::Win: engine::Haptics::Vibrate(winBuzzMs); break;
  }
}
