#pragma once
// Plays named animation states on the CharacterModel of its object by handing
// the model every frame the pose to take (worked out when it is read): "Run", "RunEating", "Idle", "Celebrate".
// A transition names the state to go to and how long the cross-fade from the
// state before it lasts; unknown state names hold the rest pose.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/HumanoidPose.h"

namespace engine {

// Written {"state": "Run", "fade": 0.15} in scene files.
struct AnimationTransition {
  std::string state;
  float fade = 0.15f;  // seconds of cross-fade from the previous state
  static void Reflect(Fields<AnimationTransition>& f);
};

class Animator : public Component {
 public:
  std::string initialState = "Idle";
  float speed = 1.0f;  // playback rate of every state
  static void Reflect(Fields<Animator>& f);

  // Starts the transition; playing the state already playing restarts nothing.
  void Play(const AnimationTransition& transition);
  // True while `transition`'s state is the one playing (or fading in).
  bool IsPlaying(const AnimationTransition& transition) const { return current_ == transition.state; }
  const std::string& currentState() const { return current_; }
  // 0 at the start of a cross-fade, 1 once it is done.
  float fadeWeight() const;

  // The pose of a state `seconds` into it, blended with nothing.
  static HumanoidPose PoseAt(const std::string& state, float seconds);
  static HumanoidPose Blend(const HumanoidPose& from, const HumanoidPose& to, float weight);

  void Awake() override;
  void Update() override;
  void CollectSceneProblems(std::vector<std::string>& problems) const override;

 private:
  void WritePose();
  static HumanoidPose Evaluate(const PoseRequest& r);
  Ref<CharacterModel> model_;
  std::string current_;
  int currentKind_ = 0, previousKind_ = 0;  // the states' names as PoseOf knows them
  float currentTime_ = 0;
  float previousTime_ = 0;
  float fadeElapsed_ = 0;
  float fadeDuration_ = 0;
};

}  // namespace engine
