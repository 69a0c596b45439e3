#pragma once
// Draws the 3D part of the world through the main SceneCamera and the first
// DirectionalLight: every active MeshRenderer, characters instanced in bulk
// (a few draw calls whatever the crowd size), particle effects and 3D text.
// Headless (no context) it draws nothing.
#include <memory>

#include "engine/Math.h"

namespace engine {

class Renderer;
class World;

class SceneRenderer {
 public:
  explicit SceneRenderer(Renderer& renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears to the camera's background and draws; returns the draw calls.
  int Draw(World& world, Vector2Int screenPixels);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
