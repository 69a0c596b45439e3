/*
 * Moves an object on a sine wave around the local pose it had at creation. Awake records that
 * pose, each physics step advances a clock, and the new pose is worked out from the clock and the
 * recorded pose, so no rounding error builds up in the transform. WhereAfter applies the same sine
 * to a later clock time to predict where a carried point will be.
 */
#include "gameplay/HazardMover.h"

#include <cmath>

#include "engine/FieldCodecs.h"
#include "engine/GameObject.h"
#include "engine/World.h"

void HazardMover::Reflect(engine::Fields<HazardMover>& f) {
  f.Field("motion", &HazardMover::motion)
      .Field("offset", &HazardMover::offset)
      .Field("angle", &HazardMover::angle)
      .Range(-85, 85)
      .Field("period", &HazardMover::period)
      .Range(0.2, 60)
      .Field("phase", &HazardMover::phase)
      .Range(0, 1);
}

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

// Taken at creation, so the first physics step already moves from the placed pose.
void HazardMover::Awake() {
  home_ = transform().localPosition();
  homeRotation_ = transform().localRotation();
  Pose();
}

void HazardMover::FixedUpdate() {
  clock_ += engine::Time::fixedDeltaTime();
  Pose();
}

// The period divides, so it must not be 0. With period 2 and phase 0.25, second 0 gives the sine
// of a quarter turn, 1: the mover starts at its farthest point.
float HazardMover::Swing(float seconds) const { return std::sin(kTwoPi * (seconds / period + phase)); }

void HazardMover::Pose() {
  const float s = Swing(clock_);
  if (motion == Motion::slide) {
    transform().SetLocalPosition(home_ + offset * s);
    return;
  }
  transform().SetLocalRotation(homeRotation_ * engine::QuaternionFromEuler(engine::Vector3(0, 0, angle * s)));
}

engine::Vector3 HazardMover::WhereAfter(const engine::Vector3& worldPoint, float seconds) const {
  const float now = Swing(clock_), then = Swing(clock_ + seconds);
  const engine::Transform* parent = transform().parent();
  if (motion == Motion::slide) {
    // The offset lives in the parent's space, so the difference between the two poses is turned to
    // world space before it is added.
    const engine::Vector3 shift = offset * (then - now);
    return worldPoint + (parent ? parent->TransformDirection(shift) : shift);
  }
  // A swing turns the point about this object's origin, about its z axis.
  const engine::Vector3 pivot = transform().position();
  // Tilting about this axis leaves the axis itself unchanged, so today's direction also holds for
  // the later pose.
  const engine::Vector3 axis = transform().TransformDirection(engine::Vector3(0, 0, 1));
  const engine::Quaternion turn = glm::angleAxis(glm::radians(angle * (then - now)), axis);
  return pivot + turn * (worldPoint - pivot);
}

void HazardMover::CollectSceneProblems(std::vector<std::string>& problems) const {
  if (motion == Motion::slide && offset == engine::Vector3(0.0f))
    problems.push_back("HazardMover on " + gameObject().Path() + ": a slide needs a non-zero \"offset\" (the farthest point, e.g. [2, 0, 0])");
  if (motion == Motion::swing && angle == 0.0f)
    problems.push_back("HazardMover on " + gameObject().Path() + ": a swing needs a non-zero \"angle\" (degrees either side, e.g. 50)");
}
