#pragma once
#include <memory>
#include <string>

#include "digging/ClipType.h"
#include "digging/DigMaterial.h"
#include "digging/ITrunkPainter.h"
#include "digging/TrunkFaceMask.h"
#include "engine/Component.h"
#include "engine/Reflect.h"

namespace engine {
class RenderTexture;
}

// Owns a trunk's face mask and stamps every cut's brush into it; also gives
// the trunk the trigger box through which the leader notices it entered.
class DestructibleTrunkFaceRenderer : public engine::Component, public ITrunkPainter {
 public:
  DigMaterial brushMaterial{"brush", engine::Color::White()};

  static void Reflect(engine::Fields<DestructibleTrunkFaceRenderer>& f);

  // The mask, made on first call (allocated once a graphics context exists).
  engine::RenderTexture& GetRenderTexture();
  // Null until GetRenderTexture was called.
  engine::RenderTexture* renderTexture() const { return mask_ ? &mask_->GetRenderTexture() : nullptr; }
  const TrunkFaceMask* mask() const { return mask_.get(); }

  void DrawBrushInTrunkSpace(const engine::Mesh& mesh, engine::Vector2 offset, engine::Vector2 trunkSize,
                             ClipType clipType) override;

  // Where the development dump goes (space key held).
  std::string DumpPath() const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  TrunkFaceMask& Mask();
  std::unique_ptr<TrunkFaceMask> mask_;
};
