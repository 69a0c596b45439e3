/*
 * Turns draw items and instance lists into GL draws, one per shader pass. Each path fetches the
 * GPU mesh, lets BindPass load the camera, lighting and material uniforms, issues the draw and
 * adds to the counters. Camera, lighting and time are kept state read at bind time, so they must
 * be set before drawing and stay in force until changed. The instance buffer is shared by all
 * instanced draws and belongs to one context generation.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

namespace {
Vector4 ToVec4(Color c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

Renderer::Renderer(std::string shaderDirectory) : shaders_(std::move(shaderDirectory)) {
  Image white(1, 1, TextureFormat::RGBA8);
  white.Fill(Color::White());
  white_ = std::make_shared<Texture>(std::move(white));
}

Renderer::~Renderer() {
  GraphicsContext* ctx = GraphicsContext::Current();
  // The buffer name means something only in the generation that made it; under another one the
  // delete could hit an unrelated buffer.
  if (instanceBuffer_ && ctx && ctx->generation() == generation_) glDeleteBuffers(1, &instanceBuffer_);
}

void Renderer::BeginFrame() {
  stats_ = RenderStats{};
  meshes_.NextFrame();
  meshes_.EvictUnused(600);
}

void Renderer::SetCamera(const Camera& camera) {
  camera_ = camera;
  hasCamera_ = true;
}

void Renderer::ClearCamera() { hasCamera_ = false; }

void Renderer::CountDrawCall(int64_t triangles, int instances) {
  ++stats_.drawCalls;
  stats_.triangles += triangles;
  stats_.instances += instances;
}

Shader* Renderer::BindPass(const Material& material, int pass, const Matrix4& world) {
  Shader* shader = shaders_.Get(material.shader);
  if (!shader) return nullptr;
  shader->Use(pass);
  const Matrix4 view = hasCamera_ ? camera_.viewMatrix() : Matrix4(1.0f);
  const Matrix4 proj = hasCamera_ ? camera_.projectionMatrix() : Matrix4(1.0f);
  shader->SetMatrix("_ViewProj", proj * view);
  shader->SetMatrix("_View", view);
  shader->SetMatrix("_ObjectToWorld", world);
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
  // stretching x by 2 scales a normal's x by 0.5. The world matrix must be invertible.
  shader->SetMatrix("_NormalMatrix", glm::transpose(glm::inverse(world)));
  shader->SetVector("_CameraPos", Vector4(hasCamera_ ? camera_.position() : Vector3(0), 1));
  // Shaders receive the direction towards the light, so light travelling along (0,-1,0) is passed
  // as (0,1,0). A zero lightDirection cannot be normalized.
  const Vector3 toLight = -glm::normalize(lighting_.lightDirection);
  shader->SetVector("_LightDir", Vector4(toLight, 0));
  shader->SetVector("_LightColor", ToVec4(lighting_.lightColor) * lighting_.lightIntensity);
  shader->SetVector("_Ambient", ToVec4(lighting_.ambient));
  shader->SetVector("_FogColor", ToVec4(lighting_.fogColor));
  // The end is held at least 0.001 past the start, so the fog range never collapses to zero at
  // ordinary distances: 30 and 30 become 30 and about 30.001. The third component is the on/off
  // flag.
  shader->SetVector("_FogParams", Vector4(lighting_.fogStart, std::max(lighting_.fogEnd, lighting_.fogStart + 1e-3f),
                                          lighting_.fog ? 1.0f : 0.0f, 0));
  shader->SetFloat("_Time", time);
  shader->ApplyMaterial(material, white_.get());
  return shader;
}

void Renderer::DrawPasses(const Mesh& mesh, const Material& material, int pass, const Matrix4& world) {
  GpuMesh* gpu = meshes_.Get(mesh);
  if (!gpu || gpu->indexCount() == 0) return;
  Shader* shader = shaders_.Get(material.shader);
  if (!shader) return;
  // A negative pass means every pass: with three passes, -1 runs 0 to 2. A pass beyond the last
  // one draws nothing.
  const int first = pass < 0 ? 0 : pass, last = pass < 0 ? shader->passCount() - 1 : pass;
  for (int p = first; p <= last && p < shader->passCount(); ++p) {
    if (!BindPass(material, p, world)) return;
    gpu->Draw();
    CountDrawCall(gpu->indexCount() / 3);
  }
}

void Renderer::Draw(std::span<const DrawItem> items) {
  if (!GraphicsContext::Current()) return;
  // Holds pointers into the caller's span, so its contents are meaningful only during this call;
  // clearing keeps the capacity for the next one.
  std::vector<const DrawItem*>& order = order_;
  order.clear();
  for (const DrawItem& item : items) {
    if (item.mesh && item.material) order.push_back(&item);
  }
  // Items sit in the span in the given order, so their addresses break ties
  // as a stable sort would, without its buffer.
  std::sort(order.begin(), order.end(), [](const DrawItem* a, const DrawItem* b) {
    // Lower queues draw first, so an item at 2000 precedes one at 3000 wherever they stand in the
    // span.
    if (a->material->renderQueue != b->material->renderQueue) return a->material->renderQueue < b->material->renderQueue;
    return a < b;
  });
  for (const DrawItem* item : order) DrawPasses(*item->mesh, *item->material, item->pass, item->world);
}

void Renderer::DrawInstanced(const Mesh& mesh, const Material& material, std::span<const InstanceData> instances) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx || instances.empty()) return;
  GpuMesh* gpu = meshes_.Get(mesh);
  if (!gpu || gpu->indexCount() == 0) return;
  // After a context change the old name is forgotten, not deleted. Zeroing the capacity too forces
  // glBufferData below to allocate storage for the new buffer.
  if (instanceBuffer_ && generation_ != ctx->generation()) instanceBuffer_ = 0, instanceCapacity_ = 0;
  if (!instanceBuffer_) {
    glGenBuffers(1, &instanceBuffer_);
    generation_ = ctx->generation();
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = instances.size_bytes();
  if (bytes > instanceCapacity_) {
    // Grows at least twofold to keep reallocations rare: from 1000 bytes, a need of 1100 allocates
    // 2000, while a need of 5000 allocates 5000.
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
  Shader* shader = shaders_.Get(material.shader);
  if (!shader) return;
  for (int p = 0; p < shader->passCount(); ++p) {
    // The object matrix is identity because each instance brings its own placement.
    if (!BindPass(material, p, Matrix4(1.0f))) return;
    gpu->DrawInstanced(instanceBuffer_, static_cast<int>(instances.size()));
    // Widened before multiplying so large crowds do not overflow an int. A 36-index mesh with 100
    // instances adds 1200 triangles but one draw call per pass.
    CountDrawCall(static_cast<int64_t>(gpu->indexCount() / 3) * static_cast<int64_t>(instances.size()),
                  static_cast<int>(instances.size()));
  }
}

void Renderer::DrawMeshNow(const Mesh& mesh, const Material& material, int pass, const Matrix4& transform) {
  if (!GraphicsContext::Current()) return;
  // Here a negative pass selects pass 0 alone, unlike Draw, where it runs them all.
  DrawPasses(mesh, material, pass < 0 ? 0 : pass, transform);
}

}  // namespace engine
