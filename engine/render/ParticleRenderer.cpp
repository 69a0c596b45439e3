#include "engine/render/ParticleRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace engine {

ParticleRenderer::ParticleRenderer(Material m) : material(std::move(m)) {}

ParticleRenderer::~ParticleRenderer() {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (vao_ && ctx && ctx->generation() == generation_) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
  }
}

int ParticleRenderer::Draw(Renderer& renderer, const Camera& camera, const ParticleSystem& effect) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx || effect.particles().empty()) return 0;
  const Vector3 right = glm::normalize(Vector3(camera.worldMatrix[0]));
  const Vector3 up = glm::normalize(Vector3(camera.worldMatrix[1]));
  vertices_.clear();
  indices_.clear();
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (const Particle& p : effect.particles()) {
    const uint32_t base = static_cast<uint32_t>(vertices_.size() / 9);
    for (const auto& c : corners) {
      const Vector3 pos = p.position + (right * c[0] + up * c[1]) * (p.size * 0.5f);
      vertices_.insert(vertices_.end(), {pos.x, pos.y, pos.z, c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f, p.color.r,
                                         p.color.g, p.color.b, p.color.a});
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  if (vao_ && ctx->generation() != generation_) vao_ = vbo_ = ibo_ = 0;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    generation_ = ctx->generation();
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kAttribUV);
    glVertexAttribPointer(kAttribUV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
               GL_STREAM_DRAW);
  if (!renderer.BindPass(material, 0, Matrix4(1.0f))) {
    glBindVertexArray(0);
    return 0;
  }
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  renderer.CountDrawCall(static_cast<int64_t>(indices_.size() / 3));
  return 1;
}

}  // namespace engine
