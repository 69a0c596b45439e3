/*
 * Builds one shared rig of primitive meshes on a joint tree and turns a pose into a matrix for
 * each part. The names, joints_, the pose's rotations and the output matrices are all indexed by
 * HumanoidJoint, so their orders have to agree.
 */
#include "engine/render/Humanoid.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/PrimitiveMesh.h"

namespace engine {

namespace {
constexpr const char* kNames[kHumanoidJointCount] = {"Hips", "Torso", "Head", "LeftArm", "RightArm", "LeftLeg",
                                                     "RightLeg"};
// Positions in meshes_, so the constructor has to push the meshes in this order.
enum MeshIndex { kHipsMesh, kTorsoMesh, kHeadMesh, kArmMesh, kLegMesh };
}  // namespace

Humanoid::Humanoid() {
  // Limbs hang from their joint so a rotation swings them about the shoulder or hip.
  meshes_.push_back(PrimitiveMesh::Cube({0.30f, 0.14f, 0.18f}, {0, 0, 0}));
  meshes_.push_back(PrimitiveMesh::Cube({0.34f, 0.32f, 0.20f}, {0, 0.16f, 0}));
  meshes_.push_back(PrimitiveMesh::Sphere(0.13f, 10, 6, {0, 0.13f, 0}));
  meshes_.push_back(PrimitiveMesh::Capsule(0.055f, 0.40f, 8, 4, {0, -0.17f, 0}));
  meshes_.push_back(PrimitiveMesh::Capsule(0.07f, 0.48f, 8, 4, {0, -0.22f, 0}));
  const Color body = Color::White(), skin(1.0f, 0.86f, 0.72f, 1.0f), legs(0.75f, 0.75f, 0.8f, 1.0f);
  // Offsets add up along the parents: at rest the head joint sits at 0.52 + 0.05 + 0.32 = 0.89
  // above the root.
  joints_ = {
      {kNames[0], -1, {0, 0.52f, 0}, kHipsMesh, legs},
      {kNames[1], 0, {0, 0.05f, 0}, kTorsoMesh, body},
      {kNames[2], 1, {0, 0.32f, 0}, kHeadMesh, skin},
      {kNames[3], 1, {-0.22f, 0.29f, 0}, kArmMesh, body},
      {kNames[4], 1, {0.22f, 0.29f, 0}, kArmMesh, body},
      {kNames[5], 0, {-0.09f, -0.04f, 0}, kLegMesh, legs},
      {kNames[6], 0, {0.09f, -0.04f, 0}, kLegMesh, legs},
  };
}

const Humanoid& Humanoid::Default() {
  static const Humanoid rig;
  return rig;
}

const char* Humanoid::JointName(HumanoidJoint joint) { return kNames[static_cast<int>(joint)]; }

// Exact, case-sensitive match; an unknown name gives nullopt.
std::optional<HumanoidJoint> Humanoid::FindJoint(std::string_view name) {
  for (int i = 0; i < kHumanoidJointCount; ++i) {
    if (name == kNames[i]) return static_cast<HumanoidJoint>(i);
  }
  return std::nullopt;
}

// `out` needs room for one matrix per joint.
void Humanoid::ComputePartMatrices(const Matrix4& root, const HumanoidPose& pose, Matrix4* out) const {
  // Parents come before children in joints_, so one forward pass suffices.
  for (size_t i = 0; i < joints_.size(); ++i) {
    const Joint& j = joints_[i];
    Vector3 offset = j.offset;
    if (j.parent < 0) offset += pose.hipsOffset;
    // Rotating before translating turns the part about its own joint, and its children follow
    // through out[parent].
    const Matrix4 local = glm::translate(Matrix4(1.0f), offset) * glm::mat4_cast(pose.rotation[i]);
    out[i] = (j.parent < 0 ? root : out[j.parent]) * local;
  }
}

}  // namespace engine
