#include "digging/DestructibleTrunkFaceRenderer.h"

#include "digging/DestructibleTrunk.h"
#include "digging/DigRender.h"
#include "digging/RenderTextureExtension.h"
#include "engine/FieldCodecs.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Physics.h"

void DestructibleTrunkFaceRenderer::Reflect(engine::Fields<DestructibleTrunkFaceRenderer>& f) {
  f.Field("brushMaterial", &DestructibleTrunkFaceRenderer::brushMaterial);
}

TrunkFaceMask& DestructibleTrunkFaceRenderer::Mask() {
  if (!mask_) mask_ = std::make_unique<TrunkFaceMask>(brushMaterial.Shared(), DigRender::renderer());
  return *mask_;
}

engine::RenderTexture& DestructibleTrunkFaceRenderer::GetRenderTexture() { return Mask().GetRenderTexture(); }

void DestructibleTrunkFaceRenderer::DrawBrushInTrunkSpace(const engine::Mesh& mesh, engine::Vector2 offset,
                                                          engine::Vector2 trunkSize, ClipType clipType) {
  // The renderer may have been handed over after this trunk was built.
  Mask().SetRenderer(DigRender::renderer());
  Mask().DrawBrushInTrunkSpace(mesh, offset, trunkSize, clipType);
}

void DestructibleTrunkFaceRenderer::Start() {
  DestructibleTrunk* trunk = GetComponent<DestructibleTrunk>();
  // Without a trunk there is nothing for the leader to enter.
  if (!trunk) {
    engine::Log::Error("DestructibleTrunkFaceRenderer on " + gameObject().Path() +
                       ": no DestructibleTrunk on this object; add one or remove the face renderer");
    return;
  }
  auto* box = gameObject().AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  // Exactly over the face, which runs from the object's origin to (width,
  // height), and one unit back: a box any larger feeds the crowd outside the
  // food and keeps the next trunk from being entered.
  box->size = engine::Vector3(trunk->width, trunk->height, 1.0f);
  box->center = engine::Vector3(trunk->width * 0.5f, trunk->height * 0.5f, 0.5f);
}

std::string DestructibleTrunkFaceRenderer::DumpPath() const {
  return engine::Paths::Join(engine::Paths::DataDir(), "SavedScreen_" + gameObject().name() + ".png");
}

void DestructibleTrunkFaceRenderer::Update() {
  // Development aid: dump the mask while space is held.
  if (!engine::Input::GetKey(engine::Key::Space)) return;
  if (!mask_ || !mask_->IsCreated()) return;
  const engine::Image image = RenderTextureExtension::ToImage(mask_->GetRenderTexture());
  std::string error;
  if (!image.WritePNG(DumpPath(), &error)) {
    engine::Log::Error("DestructibleTrunkFaceRenderer on " + gameObject().Path() + ": cannot write the mask dump " +
                       DumpPath() + ": " + error + "; check that the data directory is writable");
  }
}

void DestructibleTrunkFaceRenderer::OnDestroy() {
  if (mask_) mask_->Release();
}
