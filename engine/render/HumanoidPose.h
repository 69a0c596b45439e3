#pragma once
// Local joint rotations of one procedural character; identity is the rest
// pose (standing, arms down). An animation layer writes these every frame.
#include <array>
#include <string_view>

#include "engine/Math.h"

namespace engine {

enum class HumanoidJoint { Hips, Torso, Head, LeftArm, RightArm, LeftLeg, RightLeg };
inline constexpr int kHumanoidJointCount = 7;

struct HumanoidPose {
  std::array<Quaternion, kHumanoidJointCount> rotation{Quaternion(1, 0, 0, 0), Quaternion(1, 0, 0, 0),
                                                      Quaternion(1, 0, 0, 0), Quaternion(1, 0, 0, 0),
                                                      Quaternion(1, 0, 0, 0), Quaternion(1, 0, 0, 0),
                                                      Quaternion(1, 0, 0, 0)};
  Vector3 hipsOffset{0.0f};  // bob and lean of the whole body

  Quaternion& operator[](HumanoidJoint j) { return rotation[static_cast<int>(j)]; }
  const Quaternion& operator[](HumanoidJoint j) const { return rotation[static_cast<int>(j)]; }
};

}  // namespace engine
