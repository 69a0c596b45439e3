#include "digging/DestructibleTrunk.h"

#include <stdexcept>
#include <string>

#include "digging/DestructibleTerrainManager.h"
#include "digging/DestructibleTrunkFaceRenderer.h"
#include "engine/FieldCodecs.h"
#include "engine/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"

void DestructibleTrunk::Reflect(engine::Fields<DestructibleTrunk>& f) {
  f.Field("faceMaterial", &DestructibleTrunk::faceMaterial)
      .Field("edgeMaterial", &DestructibleTrunk::edgeMaterial)
      // Every cell is a polygon, a wall band and part of the mask, and a cut
      // works in units of blockSize / 100000: bounded so a trunk builds
      // quickly and its integer coordinates stay far from overflow.
      .Field("blockSize", &DestructibleTrunk::blockSize)
      .Range(0.01, 100)
      .Field("resolutionX", &DestructibleTrunk::resolutionX)
      .Range(1, 100)
      .Field("resolutionY", &DestructibleTrunk::resolutionY)
      .Range(1, 100)
      .Field("depth", &DestructibleTrunk::depth)
      .Range(0, 1000)
      .Field("spawnPeriod", &DestructibleTrunk::spawnPeriod)
      // "type" names the component in scene files, so the food type is
      // spelled "foodType" there.
      .Field("foodType", &DestructibleTrunk::type)
      .Field("playerEntered", &DestructibleTrunk::playerEntered);
}

namespace {

// A child display object; the renderer is filled in before it wakes, so it
// takes the given material as shared and copies it on first material().
engine::MeshRenderer& AddVisual(engine::Transform& parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                                std::shared_ptr<engine::Material> material, bool castShadows) {
  engine::GameObject* go = engine::world().CreateObject(name, &parent);
  go->transform().SetLocalPosition(engine::Vector3(0.0f));
  go->transform().SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
  auto mr = std::make_unique<engine::MeshRenderer>();
  mr->mesh = std::move(mesh);
  mr->sharedMaterial = std::move(material);
  mr->castShadows = castShadows;
  return static_cast<engine::MeshRenderer&>(*go->AddComponentOwned(std::move(mr)));
}

}  // namespace

void DestructibleTrunk::Awake() {
  auto* painter = GetComponent<DestructibleTrunkFaceRenderer>();
  // Initialize binds the face to the painter's mask.
  if (!painter) {
    throw std::runtime_error("needs a DestructibleTrunkFaceRenderer on the same object; add one to " +
                             gameObject().Path() + " in the scene");
  }
  // A grid with a negative size or no cell size would divide by zero in every cut.
  if (blockSize <= 0.0f) {
    throw std::runtime_error("blockSize " + std::to_string(blockSize) + " must be above 0; set it in the scene");
  }
  renderer = painter;
  DestructibleTerrainManager::Instance().AddSubject(*this);
  Initialize();
}

void DestructibleTrunk::OnDestroy() { ReleaseLifetime(); }

void DestructibleTrunk::Initialize() {
  grid_->position = transform().position();
  grid_->blockSize = blockSize;
  grid_->resolutionX = resolutionX;
  grid_->resolutionY = resolutionY;
  grid_->depth = depth;
  grid_->painter = renderer.get();
  grid_->Initialize();
  width = grid_->width;
  height = grid_->height;
  blockSizeScaled = grid_->blockSizeScaled;
  faceMesh = std::shared_ptr<engine::Mesh>(grid_, &grid_->faceMesh);
  edgeMesh = std::shared_ptr<engine::Mesh>(grid_, &grid_->edgeMesh);

  engine::MeshRenderer& face = AddVisual(transform(), "FaceVisual", faceMesh, faceMaterial.Shared(), false);
  if (renderer) face.material()->SetTexture("_MaskTex", renderer->GetRenderTexture().colorTexture());
  AddVisual(transform(), "EdgeVisual", edgeMesh, edgeMaterial.Shared(), true);
}

void DestructibleTrunk::ExecuteClip(const IClip& clip, ClipType clipType) {
  // Trunks may be moved by scene code; a cut always uses where it is now.
  grid_->position = transform().position();
  grid_->painter = renderer.get();
  grid_->ExecuteClip(clip, clipType);
}
