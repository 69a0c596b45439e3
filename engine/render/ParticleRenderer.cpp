/*
 * Builds two triangles per particle on the CPU, directly in world space, and streams them for one
 * indexed draw with pass 0 of the material. The CPU buffers are members that are cleared and
 * refilled on each call. Nothing is sorted, so the order of the effects and of the particles in
 * them is the blend order.
 */
#include "engine/render/ParticleRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

ParticleRenderer::ParticleRenderer(Material m) : material(std::move(m)) {}

ParticleRenderer::~ParticleRenderer() = default;

int ParticleRenderer::Draw(Renderer& renderer, const Camera& camera, const ParticleSystem& effect) {
  const ParticleSystem* one[] = {&effect};
  return Draw(renderer, camera, one);
}

int ParticleRenderer::Draw(Renderer& renderer, const Camera& camera, std::span<const ParticleSystem* const> effects) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return 0;
  // Normalized so that a scale in the camera's matrix does not change the size of the quads.
  const Vector3 right = glm::normalize(Vector3(camera.worldMatrix[0]));
  const Vector3 up = glm::normalize(Vector3(camera.worldMatrix[1]));
  vertices_.clear();
  indices_.clear();
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (const ParticleSystem* effect : effects) {
    for (const Particle& p : effect->particles()) {
      // A vertex is nine floats (position 3, UV 2, colour 4), so the second particle starts at
      // vertex 36 / 9 = 4.
      const uint32_t base = static_cast<uint32_t>(vertices_.size() / 9);
      for (const auto& c : corners) {
        const Vector3 pos = p.position + (right * c[0] + up * c[1]) * (p.size * 0.5f);
        vertices_.insert(vertices_.end(), {pos.x, pos.y, pos.z, c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f, p.color.r,
                                           p.color.g, p.color.b, p.color.a});
      }
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  if (indices_.empty()) return 0;
  vao_.Bind({{kAttribPosition, 3, 0}, {kAttribUV, 2, 3}, {kAttribColor, 4, 5}}, 9);
  VertexArray::Stream(vertices_.data(), vertices_.size() * sizeof(float), indices_.data(), indices_.size());
  // The model matrix is the identity because the corners are already world positions.
  if (!renderer.BindPass(material, 0, Matrix4(1.0f))) {
    glBindVertexArray(0);
    return 0;
  }
  glBindVertexArray(vao_.id());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  renderer.CountDrawCall(static_cast<int64_t>(indices_.size() / 3));
  return 1;
}

}  // namespace engine
