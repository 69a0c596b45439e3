#pragma once
#include "digging/ClipType.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

// Receives the brush of every cut so it can be stamped into the face mask.
class ITrunkPainter {
 public:
  virtual ~ITrunkPainter() = default;
  virtual void DrawBrushInTrunkSpace(const engine::Mesh& mesh, engine::Vector2 offset,
                                     engine::Vector2 trunkSize, ClipType clipType) = 0;
};
