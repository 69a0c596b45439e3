#pragma once
// Draws particle effects as camera-facing quads: one draw call for one
// effect, or for every live effect of a frame together (the bursts of a big
// gate are hundreds of effects).
#include <span>
#include <vector>

#include "engine/Material.h"
#include "engine/render/VertexArray.h"

namespace engine {

class Camera;
class ParticleSystem;
class Renderer;

class ParticleRenderer {
 public:
  explicit ParticleRenderer(Material material = Material("particle"));
  ~ParticleRenderer();
  ParticleRenderer(const ParticleRenderer&) = delete;
  ParticleRenderer& operator=(const ParticleRenderer&) = delete;

  // Returns the draw calls issued (0 or 1).
  int Draw(Renderer& renderer, const Camera& camera, const ParticleSystem& effect);
  // All effects in one draw, in the given order: the same picture as one
  // draw each, since a draw blends its triangles in order too.
  int Draw(Renderer& renderer, const Camera& camera, std::span<const ParticleSystem* const> effects);
  Material material;

 private:
  std::vector<float> vertices_;
  std::vector<uint32_t> indices_;
  VertexArray vao_;
};

}  // namespace engine
