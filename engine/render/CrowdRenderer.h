#pragma once
// Draws many procedural characters: each part of every character becomes an
// instance of its part mesh, so a crowd of any size costs one instanced draw
// per distinct part mesh (five), plus nothing per character.
#include <vector>

#include "engine/Material.h"
#include "engine/render/Humanoid.h"
#include "engine/render/InstanceData.h"

namespace engine {

class Renderer;

class CrowdRenderer {
 public:
  // `material` uses an instanced shader ("lit_instanced" by default).
  explicit CrowdRenderer(Material material = Material("lit_instanced"));

  void Clear();
  void Add(const Matrix4& root, const HumanoidPose& pose, Color color);
  int characterCount() const { return characters_; }
  // Issues the instanced draws (one per part mesh); returns how many.
  int Draw(Renderer& renderer);

  Material material;

 private:
  const Humanoid& rig_;
  std::vector<std::vector<InstanceData>> perMesh_;
  int characters_ = 0;
};

}  // namespace engine
