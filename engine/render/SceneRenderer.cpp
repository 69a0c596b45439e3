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

namespace engine {

namespace {
// Sky shown when a scene has no camera (the boot scene): the UI draws on it.
const Color kDefaultSky{0.53f, 0.75f, 0.92f, 1.0f};
constexpr int kTransparentQueue = 3000;
// Labels are rasterized once at this size and scaled in the world.
constexpr int kLabelPixels = 64;
}  // namespace

struct SceneRenderer::Impl {
  explicit Impl(Renderer& r) : renderer(r) {}

  struct Label {
    std::string text;
    bool bold = true;
    Mesh mesh;
    uint64_t lastFrame = 0;
  };

  Renderer& renderer;
  CrowdRenderer crowd;
  ParticleRenderer particles;
  std::unique_ptr<GlyphAtlas> fonts[2];
  bool fontTried[2] = {false, false};
  Material textMaterial{"text"};
  std::unordered_map<const Text3D*, Label> labels;
  uint64_t frame = 0;
  std::vector<DrawItem> opaque, transparent;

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
    mesh.normals.assign(mesh.vertices.size(), Vector3(0, 0, -1));
    mesh.Touch();
  }

  void DrawLabel(const Text3D& t, const Camera& camera) {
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
    GpuMesh* gpu = renderer.meshes().Get(label.mesh);
    if (!gpu || gpu->indexCount() == 0) return;
    textMaterial.SetTexture("_MainTex", font->texture());
    Shader* shader = renderer.BindPass(textMaterial, 0, place);
    if (!shader) return;
    const Matrix4 viewProj = camera.viewProjection();
    // The text pass is made for the UI (no depth); in the world a label
    // must hide behind what stands in front of it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A soft drop shadow keeps light labels readable over a light track.
    const Matrix4 shadow = glm::translate(place, Vector3(0.06f * font->lineHeight(), -0.06f * font->lineHeight(), 0));
    shader->SetMatrix("_CanvasToClip", viewProj * shadow);
    glVertexAttrib4f(kAttribColor, 0, 0, 0, 0.45f * t.color.a);
    gpu->Draw();
    renderer.CountDrawCall(gpu->indexCount() / 3);
    shader->SetMatrix("_CanvasToClip", viewProj * place);
    glVertexAttrib4f(kAttribColor, t.color.r, t.color.g, t.color.b, t.color.a);
    gpu->Draw();
    renderer.CountDrawCall(gpu->indexCount() / 3);
    glVertexAttrib4f(kAttribColor, 1, 1, 1, 1);
  }

  void ForgetUnusedLabels() {
    for (auto it = labels.begin(); it != labels.end();) {
      if (it->second.lastFrame != frame) {
        renderer.meshes().Forget(&it->second.mesh);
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
  for (SceneCamera* c : world.FindObjectsOfType<SceneCamera>()) {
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
  for (DirectionalLight* l : world.FindObjectsOfType<DirectionalLight>())
    if (l->isActiveAndEnabled()) {
      lighting = l->ToLighting();
      break;
    }
  r.SetLighting(lighting);

  m.opaque.clear();
  m.transparent.clear();
  for (MeshRenderer* mr : world.FindObjectsOfType<MeshRenderer>()) {
    if (!mr->enabled() || !mr->mesh || !mr->sharedMaterial) continue;
    const DrawItem item{mr->mesh.get(), mr->sharedMaterial.get(), mr->transform().localToWorldMatrix(), -1};
    (mr->sharedMaterial->renderQueue < kTransparentQueue ? m.opaque : m.transparent).push_back(item);
  }
  r.Draw(m.opaque);

  m.crowd.Clear();
  for (CharacterModel* c : world.FindObjectsOfType<CharacterModel>())
    if (c->enabled()) m.crowd.Add(c->RootMatrix(), c->pose(), c->color);
  m.crowd.Draw(r);

  r.Draw(m.transparent);

  for (ParticleEmitter* e : world.FindObjectsOfType<ParticleEmitter>())
    if (e->enabled()) m.particles.Draw(r, camera, e->system());

  for (Text3D* t : world.FindObjectsOfType<Text3D>())
    if (t->enabled()) m.DrawLabel(*t, camera);
  m.ForgetUnusedLabels();

  return r.stats().drawCalls - before;
}

}  // namespace engine
