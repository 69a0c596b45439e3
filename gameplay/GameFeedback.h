#pragma once
// What the player sees and feels as the run goes: sparks where a coin is
// taken, a flash through a gate, and a buzz of the device on gates, fails and
// wins. The leader and the coins report the moments; every cue is counted, so
// tests see what fired without drawing a frame. One per scene.
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

class GameFeedback : public engine::Component {
 public:
  enum class Cue { Coin, Gate, Finish, Fail, Win };
  static constexpr int kCues = 5;

  engine::TemplateRef coinFX;  // may be empty
  engine::TemplateRef gateFX;  // may be empty
  int gateBuzzMs = 30;
  int failBuzzMs = 160;
  int winBuzzMs = 80;

  static void Reflect(engine::Fields<GameFeedback>& f);

  // The scene's feedback, found again once the one remembered is gone.
  static GameFeedback* Instance();
  // The vibration switch as the player left it, before anything can buzz.
  void Start() override;
  // Plays a cue at a world position; a scene without feedback stays quiet.
  static void Fire(Cue cue, const engine::Vector3& at);

  int Fired(Cue cue) const { return fired_[static_cast<size_t>(cue)]; }

 private:
  void Play(Cue cue, const engine::Vector3& at);

  static inline engine::Ref<GameFeedback> instance_;
  std::array<int, kCues> fired_{};
};
