/*
 * Sorts the parts of the added characters by mesh, so that one instanced draw per mesh covers the
 * whole crowd. Draw leaves the lists filled; without a Clear, the next Add joins the old
 * characters.
 */
#include "engine/render/CrowdRenderer.h"

#include "engine/render/Renderer.h"

namespace engine {

CrowdRenderer::CrowdRenderer(Material m) : material(std::move(m)), rig_(Humanoid::Default()) {
  perMesh_.resize(rig_.meshes().size());
}

void CrowdRenderer::Clear() {
  // The inner lists keep their capacity, so a crowd of steady size soon stops allocating.
  for (auto& list : perMesh_) list.clear();
  characters_ = 0;
}

void CrowdRenderer::Add(const Matrix4& root, const HumanoidPose& pose, Color color) {
  Matrix4 parts[kHumanoidJointCount];
  rig_.ComputePartMatrices(root, pose, parts);
  const auto& joints = rig_.joints();
  for (size_t i = 0; i < joints.size(); ++i) {
    const Color t = joints[i].tint;
    // The tint multiplies per channel, so a white tint leaves the character's colour as it is.
    perMesh_[joints[i].mesh].push_back({parts[i], Color(color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a)});
  }
  ++characters_;
}

int CrowdRenderer::Draw(Renderer& renderer) {
  const int before = renderer.stats().drawCalls;
  for (size_t m = 0; m < perMesh_.size(); ++m) {
    if (!perMesh_[m].empty()) renderer.DrawInstanced(rig_.meshes()[m], material, perMesh_[m]);
  }
  return renderer.stats().drawCalls - before;
}

}  // namespace engine
