#pragma once
#include <polyclipping/clipper.hpp>

#include "digging/ClipBounds.h"
#include "digging/DestructibleTrunk.h"
#include "digging/IClip.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

// A fixed circle at clipPosition. It never cuts by itself, and it has no
// ring or mesh for a cut: handing it to ExecuteClip throws.
class AwakeCircleClipper : public engine::Component, public IClip {
 public:
  engine::Ref<DestructibleTrunk> terrain;
  float diameter = 1.2f;
  float radius = 1.2f;
  int segmentCount = 10;
  engine::Vector2 clipPosition{0.0f, 0.0f};

  static void Reflect(engine::Fields<AwakeCircleClipper>& f);

  void Awake() override { radius = diameter * 0.5f; }

  ClipBounds GetBounds() const override;
  bool CheckBlockOverlapping(engine::Vector2 p, float size) const override;
  // The circle's points (segmentCount of them), starting straight below the
  // centre and running clockwise. Called on a non-const tool.
  ClipperLib::Path GetVertices();
  // The cut's side of IClip: not available, throws std::logic_error.
  const ClipperLib::Path& GetVertices() const override;
  const engine::Mesh& GetMesh() const override;
};
