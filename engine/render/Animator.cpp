/*
 * Turns state names into procedural poses for the object's CharacterModel. Awake and Play resolve
 * a name to a number once; Update advances the clocks and the fade, and WritePose sends them to
 * the model as a PoseRequest of plain values. The model calls Evaluate when its pose is read, so a
 * request replaced before then costs no pose maths. PoseAt and Blend give the same maths without a
 * component.
 */
#include "engine/render/Animator.h"

#include <cmath>

#include "engine/FieldCodecs.h"
#include "engine/World.h"

namespace engine {

void AnimationTransition::Reflect(Fields<AnimationTransition>& f) {
  f.Field("state", &AnimationTransition::state).Field("fade", &AnimationTransition::fade);
}

void Animator::Reflect(Fields<Animator>& f) {
  f.Field("initialState", &Animator::initialState).Field("speed", &Animator::speed);
}

namespace {

constexpr float kTau = 6.2831853f;

Quaternion AboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(1, 0, 0)); }
Quaternion AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), Vector3(0, 0, 1)); }

// Legs and arms swing in opposition; arms forward is a negative turn about x.
HumanoidPose RunCycle(float t, float stepsPerSecond, float legSwing, float armForward, float armSwing, float lean) {
  HumanoidPose p;
  // One sine period is two steps, one per leg, hence the half: 3.2 steps a second make 1.6 full
  // swings. The hips rise with |s|, so they bob once per step.
  const float s = std::sin(t * kTau * stepsPerSecond * 0.5f);
  p[HumanoidJoint::LeftLeg] = AboutX(legSwing * s);
  p[HumanoidJoint::RightLeg] = AboutX(-legSwing * s);
  p[HumanoidJoint::LeftArm] = AboutX(armForward - armSwing * s);
  p[HumanoidJoint::RightArm] = AboutX(armForward + armSwing * s);
  p[HumanoidJoint::Torso] = AboutX(lean);
  p.hipsOffset = Vector3(0, 0.05f * std::abs(s), 0);
  return p;
}

// The states by number, so a pose request carries no text.
enum StateKind { kRest, kRun, kRunEating, kIdle, kCelebrate };

int KindOf(const std::string& state) {
  if (state == "Run") return kRun;
  if (state == "RunEating") return kRunEating;
  if (state == "Idle") return kIdle;
  if (state == "Celebrate") return kCelebrate;
  return kRest;
}

HumanoidPose PoseOf(int kind, float seconds) {
  if (kind == kRun) return RunCycle(seconds, 3.2f, 35, 0, 40, 8);
  // Eating: quicker steps, arms reaching ahead, leaning into the food.
  if (kind == kRunEating) return RunCycle(seconds, 4.4f, 30, -70, 15, 16);
  if (kind == kIdle) {
    HumanoidPose p;
    const float b = std::sin(seconds * kTau * 0.4f);
    p[HumanoidJoint::Torso] = AboutX(2.0f * b);
    // The arms mirror each other, 2 to 6 degrees out from the body as b goes from -1 to 1.
    p[HumanoidJoint::LeftArm] = AboutZ(-4.0f - 2.0f * b);
    p[HumanoidJoint::RightArm] = AboutZ(4.0f + 2.0f * b);
    p.hipsOffset = Vector3(0, 0.01f * b, 0);
    return p;
  }
  if (kind == kCelebrate) {
    HumanoidPose p;
    const float hop = std::abs(std::sin(seconds * kTau * 0.8f));
    // Twice the rate inside `hop`, whose absolute value already peaks twice per period, so the
    // arms wave once per hop.
    const float wave = 15.0f * std::sin(seconds * kTau * 1.6f);
    p[HumanoidJoint::LeftArm] = AboutZ(-160.0f + wave);
    p[HumanoidJoint::RightArm] = AboutZ(160.0f - wave);
    p[HumanoidJoint::LeftLeg] = AboutX(-20.0f * hop);
    p[HumanoidJoint::RightLeg] = AboutX(-20.0f * hop);
    p.hipsOffset = Vector3(0, 0.3f * hop, 0);
    return p;
  }
  return HumanoidPose{};
}

}  // namespace

HumanoidPose Animator::PoseAt(const std::string& state, float seconds) { return PoseOf(KindOf(state), seconds); }

HumanoidPose Animator::Blend(const HumanoidPose& from, const HumanoidPose& to, float weight) {
  // Weights outside 0..1 would make the offset overshoot both poses.
  const float w = Clamp01(weight);
  HumanoidPose out;
  for (int i = 0; i < kHumanoidJointCount; ++i) out.rotation[i] = glm::slerp(from.rotation[i], to.rotation[i], w);
  out.hipsOffset = from.hipsOffset + (to.hipsOffset - from.hipsOffset) * w;
  return out;
}

float Animator::fadeWeight() const { return fadeDuration_ <= 0 ? 1.0f : Clamp01(fadeElapsed_ / fadeDuration_); }

void Animator::Awake() {
  model_ = GetComponent<CharacterModel>();
  // A state set by Play before Awake wins over initialState.
  if (current_.empty()) current_ = initialState;
  currentKind_ = KindOf(current_);
  WritePose();
}

void Animator::Play(const AnimationTransition& transition) {
  if (transition.state == current_) return;
  // The outgoing state's clock and number must be saved before they are overwritten below. Only
  // one outgoing state is kept, so a Play during a fade drops the older one.
  previousTime_ = currentTime_;
  previousKind_ = currentKind_;
  current_ = transition.state;
  currentKind_ = KindOf(current_);
  currentTime_ = 0;
  fadeElapsed_ = 0;
  fadeDuration_ = transition.fade;
}

void Animator::Update() {
  // `speed` scales the fade too: at 2, a fade of 0.15 is over in 0.075 seconds.
  const float dt = Time::deltaTime() * speed;
  currentTime_ += dt;
  // The outgoing state keeps moving while it fades out.
  previousTime_ += dt;
  fadeElapsed_ += dt;
  WritePose();
}

void Animator::WritePose() {
  CharacterModel* model = model_.get();
  if (!model) return;
  model->RequestPose(PoseRequest{&Animator::Evaluate, currentKind_, previousKind_, currentTime_, previousTime_, fadeWeight()});
}

HumanoidPose Animator::Evaluate(const PoseRequest& r) {
  const HumanoidPose target = PoseOf(r.state, r.time);
  // At full weight the previous state is not evaluated at all.
  return r.weight >= 1.0f ? target : Blend(PoseOf(r.previous, r.previousTime), target, r.weight);
}

void Animator::CollectSceneProblems(std::vector<std::string>& problems) const {
  if (!GetComponent<CharacterModel>())
    problems.push_back("Animator on " + gameObject().Path() +
                       ": needs a CharacterModel on the same object to pose; add one or move the Animator");
}

}  // namespace engine
