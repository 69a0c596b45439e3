#pragma once
// Draws meshes with material passes under one camera and one light. Scene
// code hands it DrawItems (or instance lists) every frame; the renderer
// owns the GPU copies of meshes and the shaders, and counts draw calls.
// Without a current context every call is a no-op, so headless runs share
// the same code path.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawItem.h"
#include "engine/render/InstanceData.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshCache.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture.h"

namespace engine {

class Renderer {
 public:
  explicit Renderer(std::string shaderDirectory = Paths::ShaderDir());
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Resets the counters and ages the mesh cache.
  void BeginFrame();
  void SetCamera(const Camera& camera);
  // Identity view and projection: meshes are given in clip space.
  void ClearCamera();
  void SetLighting(const Lighting& lighting) { lighting_ = lighting; }
  const Lighting& lighting() const { return lighting_; }
  const Camera* camera() const { return hasCamera_ ? &camera_ : nullptr; }

  // Opaque queue (< 3000) first, then transparent, each in given order.
  void Draw(std::span<const DrawItem> items);
  // One draw call for all `instances` of `mesh` (material's shader must be an
  // instanced one, e.g. "lit_instanced").
  void DrawInstanced(const Mesh& mesh, const Material& material, std::span<const InstanceData> instances);
  // Immediate draw into the active target with the current camera.
  void DrawMeshNow(const Mesh& mesh, const Material& material, int pass, const Matrix4& transform);

  // Makes `pass` of the material's shader current with the frame and
  // material uniforms set; null (and an error logged once) when it fails.
  Shader* BindPass(const Material& material, int pass, const Matrix4& world);
  // For batchers that issue their own GL draws.
  void CountDrawCall(int64_t triangles, int instances = 1);

  const RenderStats& stats() const { return stats_; }
  ShaderLibrary& shaders() { return shaders_; }
  MeshCache& meshes() { return meshes_; }
  Texture& whiteTexture() { return *white_; }
  float time = 0.0f;  // seconds, fed to _Time

 private:
  void DrawPasses(const Mesh& mesh, const Material& material, int pass, const Matrix4& world);

  ShaderLibrary shaders_;
  MeshCache meshes_;
  Lighting lighting_;
  Camera camera_;
  bool hasCamera_ = false;
  RenderStats stats_;
  std::shared_ptr<Texture> white_;
  uint32_t instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  uint64_t generation_ = 0;
  std::vector<const DrawItem*> order_;  // Draw's sort, kept so a frame allocates nothing
};

}  // namespace engine
