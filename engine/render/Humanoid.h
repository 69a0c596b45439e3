#pragma once
// The procedural character: seven primitive parts on named joints (hips,
// torso, head, two arms, two legs), about one unit tall, feet at y = 0,
// facing +z. Parts that look alike share a mesh so a crowd draws with one
// instanced call per distinct mesh.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Mesh.h"
#include "engine/render/HumanoidPose.h"

namespace engine {

class Humanoid {
 public:
  struct Joint {
    const char* name;
    int parent;       // -1 for the hips
    Vector3 offset;   // joint position in the parent joint's frame
    int mesh;         // index into meshes()
    Color tint;       // multiplied with the character's colour
  };

  // The rig every character shares (built once).
  static const Humanoid& Default();

  const std::vector<Joint>& joints() const { return joints_; }
  const std::vector<Mesh>& meshes() const { return meshes_; }
  static const char* JointName(HumanoidJoint joint);
  static std::optional<HumanoidJoint> FindJoint(std::string_view name);

  // World matrices of the seven parts for a character at `root`.
  void ComputePartMatrices(const Matrix4& root, const HumanoidPose& pose, Matrix4* out) const;

 private:
  Humanoid();
  std::vector<Joint> joints_;
  std::vector<Mesh> meshes_;
};

}  // namespace engine
