#include "engine/render/SceneRenderer.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Log.h"
#include "engine/World.h"
#include "engine/render/CharacterModel.h"
#include "engine/render/CrowdRenderer.h"
#include "engine/render/Gl.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneCamera.h"
#include "engine/render/Text3D.h"
#include "engine/render/VertexArray.h"

namespace engine {

namespace {
// Sky shown when a scene has no camera (the boot scene): the UI draws on it.
const Color kDefaultSky{0.53f, 0.75f, 0.92f, 1.0f};
constexpr int kTransparentQueue = 3000;
// Labels are rasterized once at this size and scaled in the world.
constexpr int kLabelPixels = 64;
// Batches of meshes no longer drawn are dropped after this many frames.
constexpr uint64_t kBatchIdleFrames = 600;

// Props drawn with the plain lit shader and nothing but a colour can share
// one instanced draw per mesh: the colour travels with each instance.
bool Batchable(const Material& material) {
  return material.shader == "lit" && material.renderQueue < kTransparentQueue && material.properties().empty();
}
}  // namespace

struct SceneRenderer::Impl {
  explicit Impl(Renderer& r) : renderer(r) {}

  struct Label {
    std::string text;
    bool bold = true;
    Mesh mesh;
    uint64_t lastFrame = 0;
  };

  // Every prop of one mesh drawn this frame. Kept between frames, so a
  // steady frame reuses the lists instead of allocating them.
  struct PropBatch {
    const Mesh* mesh = nullptr;
    DrawItem first;  // a batch of one is drawn as it is
    std::vector<InstanceData> instances;
    uint64_t lastFrame = 0;
  };

  Renderer& renderer;
  CrowdRenderer crowd;
  ParticleRenderer particles;
  std::vector<const ParticleSystem*> effects;
  std::vector<PropBatch> batches;
  std::unordered_map<const Mesh*, size_t> batchOf;
  Material batchMaterial{"lit_batched"};
  // The labels of a frame in world space, one stream per font.
  std::vector<float> labelVertices[2];
  std::vector<uint32_t> labelIndices[2];
  VertexArray labelArray;
  std::unique_ptr<GlyphAtlas> fonts[2];
  bool fontTried[2] = {false, false};
  Material textMaterial{"text"};
  std::unordered_map<const Text3D*, Label> labels;
  uint64_t frame = 0;
  std::vector<DrawItem> opaque, transparent;
  // The scene's components of each kind, refilled every frame into kept storage.
  std::vector<SceneCamera*> cameras;
  std::vector<DirectionalLight*> lights;
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<CharacterModel*> characters;
  std::vector<ParticleEmitter*> emitters;
  std::vector<Text3D*> texts;

  const GlyphAtlas* Font(bool bold) {
    if (!fontTried[bold]) {
      fontTried[bold] = true;
      std::string error;
      fonts[bold] = GlyphAtlas::Load(GlyphAtlas::DefaultFontPath(bold), kLabelPixels, &error);
      if (!fonts[bold]) Log::Error("3D labels are not drawn: " + error);
    }
    return fonts[bold].get();
  }

  // Glyph quads in atlas pixels, centred on the origin, lines downwards.
  static void BuildLabelMesh(const GlyphAtlas& font, std::string_view text, Mesh& mesh) {
    mesh.Clear();
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
      const size_t nl = text.find('\n', start);
      lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    const float lineH = font.lineHeight();
    const float blockH = lineH * static_cast<float>(lines.size() - 1) + (font.ascent() - font.descent());
    const float top = blockH * 0.5f;
    for (size_t li = 0; li < lines.size(); ++li) {
      float pen = -font.MeasureLine(lines[li]) * 0.5f;
      const float baseline = top - font.ascent() - lineH * static_cast<float>(li);
      char32_t prev = 0;
      for (size_t i = 0; i < lines[li].size();) {
        const char32_t cp = NextCodepoint(lines[li], i);
        if (prev) pen += font.Kerning(prev, cp);
        const GlyphAtlas::Glyph& g = font.Find(cp);
        if (g.size.x > 0) {
          const float x0 = pen + g.offset.x, y0 = baseline + g.offset.y;
          const float x1 = x0 + g.size.x, y1 = y0 + g.size.y;
          const auto base = static_cast<uint32_t>(mesh.vertices.size());
          mesh.vertices.insert(mesh.vertices.end(), {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
          mesh.uv.insert(mesh.uv.end(), {{g.uvMin.x, g.uvMin.y}, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y},
                                         {g.uvMax.x, g.uvMin.y}});
          mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        pen += g.advance;
        prev = cp;
      }
    }
  }

  // Appends the label's quads in world space to its font's stream: first
  // the drop shadow, then the text, as two draws of it would blend them.
  void AddLabel(const Text3D& t, const Camera& camera) {
    if (t.text.empty() || t.size <= 0) return;
    const GlyphAtlas* font = Font(t.bold);
    if (!font) return;
    Label& label = labels[&t];
    label.lastFrame = frame;
    if (label.text != t.text || label.bold != t.bold || label.mesh.vertices.empty()) {
      label.text = t.text;
      label.bold = t.bold;
      BuildLabelMesh(*font, t.text, label.mesh);
    }
    const float k = t.size / font->lineHeight();
    Matrix4 place;
    if (t.faceCamera) {
      // The camera's own axes, so the label reads upright and unmirrored.
      place = glm::translate(Matrix4(1), t.transform().position());
      place[0] = camera.worldMatrix[0];
      place[1] = camera.worldMatrix[1];
      place[2] = camera.worldMatrix[2];
    } else {
      place = t.transform().localToWorldMatrix();
    }
    place = glm::scale(place, Vector3(k));
    // A soft drop shadow keeps light labels readable over a light track.
    const Matrix4 shadow = glm::translate(place, Vector3(0.06f * font->lineHeight(), -0.06f * font->lineHeight(), 0));
    std::vector<float>& v = labelVertices[t.bold];
    std::vector<uint32_t>& idx = labelIndices[t.bold];
    const Mesh& mesh = label.mesh;
    auto append = [&](const Matrix4& m, Color c) {
      const auto base = static_cast<uint32_t>(v.size() / 9);
      for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector4 p = m * Vector4(mesh.vertices[i], 1.0f);
        v.insert(v.end(), {p.x, p.y, p.z, mesh.uv[i].x, mesh.uv[i].y, c.r, c.g, c.b, c.a});
      }
      for (uint32_t i : mesh.triangles) idx.push_back(base + i);
    };
    append(shadow, Color(0, 0, 0, 0.45f * t.color.a));
    append(place, t.color);
  }

  // One draw per font for every label of the frame.
  void DrawLabels(const Camera& camera) {
    for (int bold = 0; bold < 2; ++bold) {
      if (labelIndices[bold].empty()) continue;
      const GlyphAtlas* font = fonts[bold].get();
      if (!font) continue;
      textMaterial.SetTexture("_MainTex", font->texture());
      if (!labelArray.Bind({{kAttribPosition, 3, 0}, {kAttribUV, 2, 3}, {kAttribColor, 4, 5}}, 9)) return;
      VertexArray::Stream(labelVertices[bold].data(), labelVertices[bold].size() * sizeof(float),
                          labelIndices[bold].data(), labelIndices[bold].size());
      Shader* shader = renderer.BindPass(textMaterial, 0, Matrix4(1.0f));
      if (!shader) {
        glBindVertexArray(0);
        return;
      }
      // The text pass is made for the UI (no depth); in the world a label
      // must hide behind what stands in front of it.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      shader->SetMatrix("_CanvasToClip", camera.viewProjection());
      glBindVertexArray(labelArray.id());
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(labelIndices[bold].size()), GL_UNSIGNED_INT, nullptr);
      glBindVertexArray(0);
      renderer.CountDrawCall(static_cast<int64_t>(labelIndices[bold].size() / 3));
    }
  }

  // `unit` (when not null) draws the item's shape scaled by `unitScale`.
  void AddProp(const DrawItem& item, const Mesh* unit, const Vector3& unitScale) {
    const Mesh* mesh = unit ? unit : item.mesh;
    auto [it, added] = batchOf.try_emplace(mesh, batches.size());
    if (added) batches.emplace_back();
    PropBatch& b = batches[it->second];
    if (b.lastFrame != frame) {
      b.mesh = mesh;
      b.first = item;
      b.instances.clear();
      b.lastFrame = frame;
    }
    b.instances.push_back({unit ? glm::scale(item.world, unitScale) : item.world, item.material->color});
  }

  void DrawProps() {
    for (PropBatch& b : batches) {
      if (b.lastFrame != frame) continue;
      if (b.instances.size() == 1) renderer.Draw(std::span<const DrawItem>(&b.first, 1));
      else renderer.DrawInstanced(*b.mesh, batchMaterial, b.instances);
    }
  }

  // Batches of meshes that went away (a reload) would pile up otherwise.
  void ForgetIdleBatches() {
    if (frame % kBatchIdleFrames != 0) return;
    const size_t before = batches.size();
    std::erase_if(batches, [&](const PropBatch& b) { return frame - b.lastFrame > kBatchIdleFrames; });
    // Nothing went idle: the index still holds, and rebuilding it would
    // allocate every node again in a steady frame.
    if (batches.size() == before) return;
    batchOf.clear();
    for (size_t i = 0; i < batches.size(); ++i) batchOf.emplace(batches[i].mesh, i);
  }

  void ForgetUnusedLabels() {
    for (auto it = labels.begin(); it != labels.end();) {
      if (it->second.lastFrame != frame) {
        it = labels.erase(it);
      } else {
        ++it;
      }
    }
  }
};

SceneRenderer::SceneRenderer(Renderer& renderer) : impl_(std::make_unique<Impl>(renderer)) {}
SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::Draw(World& world, Vector2Int screenPixels) {
  if (!GraphicsContext::Current()) return 0;
  Impl& m = *impl_;
  Renderer& r = m.renderer;
  ++m.frame;
  const int before = r.stats().drawCalls;
  r.time = static_cast<float>(world.time());
  RenderTexture::SetActive(RenderTexture::Active());

  SceneCamera* sceneCamera = nullptr;
  world.FindObjectsOfType(m.cameras);
  for (SceneCamera* c : m.cameras) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject().CompareTag("MainCamera")) {
      sceneCamera = c;
      break;
    }
    if (!sceneCamera) sceneCamera = c;
  }
  if (!sceneCamera) {
    RenderTexture::ClearActive(kDefaultSky);
    m.ForgetUnusedLabels();
    return 0;
  }
  const Camera camera = sceneCamera->ToCamera(screenPixels);
  RenderTexture::ClearActive(camera.backgroundColor);
  r.SetCamera(camera);

  Lighting lighting;
  world.FindObjectsOfType(m.lights);
  for (DirectionalLight* l : m.lights)
    if (l->isActiveAndEnabled()) {
      lighting = l->ToLighting();
      break;
    }
  r.SetLighting(lighting);

  m.opaque.clear();
  m.transparent.clear();
  world.FindObjectsOfType(m.meshRenderers);
  for (MeshRenderer* mr : m.meshRenderers) {
    if (!mr->enabled() || !mr->mesh || !mr->sharedMaterial) continue;
    const DrawItem item{mr->mesh.get(), mr->sharedMaterial.get(), mr->transform().localToWorldMatrix(), -1};
    if (Batchable(*item.material)) m.AddProp(item, mr->unitMesh(), mr->unitScale());
    else (mr->sharedMaterial->renderQueue < kTransparentQueue ? m.opaque : m.transparent).push_back(item);
  }
  r.Draw(m.opaque);
  m.DrawProps();
  m.ForgetIdleBatches();

  m.crowd.Clear();
  world.FindObjectsOfType(m.characters);
  for (CharacterModel* c : m.characters)
    if (c->enabled()) m.crowd.Add(c->RootMatrix(), c->pose(), c->color);
  m.crowd.Draw(r);

  r.Draw(m.transparent);

  m.effects.clear();
  world.FindObjectsOfType(m.emitters);
  for (ParticleEmitter* e : m.emitters)
    if (e->enabled() && !e->system().particles().empty()) m.effects.push_back(&e->system());
  m.particles.Draw(r, camera, m.effects);

  for (int bold = 0; bold < 2; ++bold) {
    m.labelVertices[bold].clear();
    m.labelIndices[bold].clear();
  }
  world.FindObjectsOfType(m.texts);
  for (Text3D* t : m.texts)
    if (t->enabled()) m.AddLabel(*t, camera);
  m.DrawLabels(camera);
  m.ForgetUnusedLabels();

  return r.stats().drawCalls - before;
}

}  // namespace engine
