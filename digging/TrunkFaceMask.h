#pragma once
// The face mask of one trunk and the brush painting into it, free of scene
// objects so the component, the dig tool and the tests share it. White is
// solid food, black dug away (shaders/brush.frag writes it, face.frag reads).
#include <memory>

#include "digging/ClipType.h"
#include "digging/ITrunkPainter.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/render/RenderTexture.h"

namespace engine {
class Renderer;
}

class TrunkFaceMask : public ITrunkPainter {
 public:
  // Fixed whatever the trunk's size, which bounds the mask's memory.
  static constexpr int kSize = 1024;

  // `brushMaterial` needs the four passes of shaders/brush.*; `renderer`
  // may be null (headless: nothing is painted).
  TrunkFaceMask(std::shared_ptr<engine::Material> brushMaterial, engine::Renderer* renderer);
  ~TrunkFaceMask() override;
  TrunkFaceMask(const TrunkFaceMask&) = delete;
  TrunkFaceMask& operator=(const TrunkFaceMask&) = delete;

  // The mask, allocated and cleared to white when a context is current.
  engine::RenderTexture& GetRenderTexture();
  // Allocated on the current context (false headless).
  bool IsCreated() const;
  void DrawBrushInTrunkSpace(const engine::Mesh& mesh, engine::Vector2 offset, engine::Vector2 trunkSize,
                             ClipType clipType) override;
  // Frees the device memory; the next draw allocates a fresh white mask.
  void Release();

  void SetRenderer(engine::Renderer* renderer) { renderer_ = renderer; }
  engine::Material& brushMaterial() { return *brush_; }
  // Brushes actually drawn (headless cuts are not counted).
  int paintedCount() const { return painted_; }

 private:
  bool EnsureAllocated();

  std::shared_ptr<engine::Material> brush_;
  engine::Renderer* renderer_;
  std::unique_ptr<engine::RenderTexture> renderTexture_;
  int painted_ = 0;
};
