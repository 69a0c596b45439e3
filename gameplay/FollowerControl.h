#pragma once
// One follower of the crowd: repeats the leader's move every physics step,
// picks its run from whether the leader is eating (started after a short
// random delay so the crowd does not run in lockstep), sways with the
// joystick, walks to a new slot when the crowd re-forms, and leaves the crowd
// when it touches a hazard.
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Reflect.h"
#include "engine/render/Animator.h"
#include "engine/render/CharacterModel.h"
#include "framework/LeaderState.h"

class FollowerControl : public engine::Component {
 public:
  static constexpr float kWalkSeconds = 0.6f;
  static constexpr float kPopSeconds = 0.25f;  // a new follower grows to its size

  engine::Ref<engine::GameObject> leader;
  engine::Ref<Framework::LeaderState> player;
  engine::Ref<engine::Animator> animationPlayer;
  engine::AnimationTransition runDefaultAnimation;
  engine::AnimationTransition runEatingAnimation;
  bool isActive = false;
  engine::Vector3 m_spawnPos{0.0f};

  static void Reflect(engine::Fields<FollowerControl>& f);

  void SetLeader(engine::Transform* t);
  void WalkToNewPosition();
  // Joining the crowd: the model grows from nothing, overshooting a little.
  void PopIn();
  bool poppingIn() const { return popTimer_ >= 0.0f; }
  // Waits 0 to 0.5 s, then plays `anim`.
  engine::Routine DelayedAnimationStart(engine::AnimationTransition anim);
  // The steps' delayed start is waiting.
  bool animationPending() const { return pendingAnimation_ != nullptr; }

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

  bool isRepositioningNow() const { return isRepositioning; }
  float walkedSeconds() const { return repositionTimer; }

 private:
  engine::Ref<engine::Rigidbody> rb;
  bool isRepositioning = false;
  // The slot to walk to: the object the slots hang under, and the slot's
  // place there (an authored marker or a ring slot alike).
  engine::Ref<engine::GameObject> repositionTarget;
  engine::Vector3 repositionLocal_{0.0f};
  float repositionTimer = 0.0f;
  engine::Ref<engine::CharacterModel> m_renderer;
  float popTimer_ = -1.0f;  // below 0: not popping
  float popScale_ = 0.0f;   // the model's authored scale, found on the first pop
  void StepPopIn(float dt);

  // The steps start one delayed animation at a time: a crowd waiting on its
  // run would otherwise pile up a routine per follower per step. While it
  // waits, this is the run the latest step chose, which it plays.
  engine::Routine PendingAnimationStart();
  const engine::AnimationTransition* pendingAnimation_ = nullptr;
};
