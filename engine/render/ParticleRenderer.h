#pragma once
// Draws one particle effect as camera-facing quads in a single draw call.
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
  Material material;

 private:
  std::vector<float> vertices_;
  std::vector<uint32_t> indices_;
  VertexArray vao_;
};

}  // namespace engine
