#include "digging/TrunkFaceMask.h"

#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"

TrunkFaceMask::TrunkFaceMask(std::shared_ptr<engine::Material> brushMaterial, engine::Renderer* renderer)
    : brush_(std::move(brushMaterial)), renderer_(renderer) {
  if (!brush_) brush_ = std::make_shared<engine::Material>("brush");
}

TrunkFaceMask::~TrunkFaceMask() { Release(); }

engine::RenderTexture& TrunkFaceMask::GetRenderTexture() {
  if (!renderTexture_) {
    // One byte per texel instead of four: 1 MiB per trunk rather than 4 MiB.
    renderTexture_ = std::make_unique<engine::RenderTexture>(kSize, kSize, engine::TextureFormat::R8, false);
  }
  EnsureAllocated();
  return *renderTexture_;
}

bool TrunkFaceMask::IsCreated() const { return renderTexture_ && renderTexture_->IsCreated(); }

bool TrunkFaceMask::EnsureAllocated() {
  if (renderTexture_->IsCreated()) return true;
  // Headless: the face keeps sampling the (white) unallocated texture.
  if (!engine::GraphicsContext::Current()) return false;
  if (!renderTexture_->Create()) {
    // Drivers that cannot render to R8 get the default colour format.
    renderTexture_ = std::make_unique<engine::RenderTexture>(kSize, kSize, engine::TextureFormat::RGBA8, false);
    if (!renderTexture_->Create()) return false;
  }
  engine::RenderTexture* previous = engine::RenderTexture::Active();
  engine::RenderTexture::SetActive(renderTexture_.get());
  engine::RenderTexture::ClearActive(engine::Color(1, 1, 1, 1), false);
  engine::RenderTexture::SetActive(previous);
  return true;
}

void TrunkFaceMask::DrawBrushInTrunkSpace(const engine::Mesh& mesh, engine::Vector2 offset,
                                          engine::Vector2 trunkSize, ClipType clipType) {
  // Without a renderer or a context only the geometry is cut.
  if (!renderer_) return;
  if (!renderTexture_) GetRenderTexture();
  if (!EnsureAllocated()) return;
  // An empty trunk has nothing to map the brush onto.
  if (trunkSize.x <= 0.0f || trunkSize.y <= 0.0f) return;

  engine::RenderTexture* previous = engine::RenderTexture::Active();
  engine::RenderTexture::SetActive(renderTexture_.get());
  brush_->SetVector("_ScaleOffset", engine::Vector4(offset.x, offset.y, trunkSize.x, trunkSize.y));
  const int first = clipType == ClipType::Sub ? 0 : 2;
  const engine::Matrix4 identity(1.0f);
  renderer_->DrawMeshNow(mesh, *brush_, first, identity);
  renderer_->DrawMeshNow(mesh, *brush_, first + 1, identity);
  engine::RenderTexture::SetActive(previous);
  ++painted_;
}

void TrunkFaceMask::Release() {
  if (renderTexture_) renderTexture_->Release();
}
