#pragma once
#include <polyclipping/clipper.hpp>

#include "digging/ClipBounds.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

// A shape that can be cut out of (or added to) a trunk.
class IClip {
 public:
  virtual ~IClip() = default;
  // Bounds in the touch plane; selects the range of cells a cut looks at.
  virtual ClipBounds GetBounds() const = 0;
  // One closed ring (last point not repeated), touch-plane units scaled by
  // VectorEx::float2int64.
  virtual const ClipperLib::Path& GetVertices() const = 0;
  // Triangles of the same shape at z = 0, drawn into the face mask.
  virtual const engine::Mesh& GetMesh() const = 0;
  // Whether the shape may touch the square cell of side `size` centred at
  // touch-plane point `p`; false leaves the cell alone.
  virtual bool CheckBlockOverlapping(engine::Vector2 p, float size) const = 0;
};
