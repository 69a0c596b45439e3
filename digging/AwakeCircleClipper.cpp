/*
 * Describes a stationary circle through its bounds, a box test for cells and a ring of points.
 * Awake derives radius from diameter, and the bounds and ring use radius while the cell test uses
 * diameter. The two const accessors that a cut reads through IClip throw instead of returning a
 * shape.
 */
#include "digging/AwakeCircleClipper.h"

#include <cmath>
#include <stdexcept>

#include "digging/VectorEx.h"
#include "engine/FieldCodecs.h"

void AwakeCircleClipper::Reflect(engine::Fields<AwakeCircleClipper>& f) {
  f.Field("terrain", &AwakeCircleClipper::terrain)
      .Field("diameter", &AwakeCircleClipper::diameter)
      .Field("radius", &AwakeCircleClipper::radius)
      .Field("segmentCount", &AwakeCircleClipper::segmentCount).Range(3, 256)
      .Field("clipPosition", &AwakeCircleClipper::clipPosition);
}

ClipBounds AwakeCircleClipper::GetBounds() const {
  ClipBounds bounds;
  bounds.lowerPoint = clipPosition - engine::Vector2(radius, radius);
  bounds.upperPoint = clipPosition + engine::Vector2(radius, radius);
  return bounds;
}

// Compares the circle's bounding square with a square cell centred on p, so a cell near a corner
// can pass without touching the circle. With diameter 1.2 and size 1, both offsets must be under
// 1.1; exact contact does not count.
bool AwakeCircleClipper::CheckBlockOverlapping(engine::Vector2 p, float size) const {
  return std::fabs(clipPosition.x - p.x) - diameter * 0.5f - size * 0.5f < 0.0f &&
         std::fabs(clipPosition.y - p.y) - diameter * 0.5f - size * 0.5f < 0.0f;
}

ClipperLib::Path AwakeCircleClipper::GetVertices() {
  ClipperLib::Path points;
  if (segmentCount <= 0) return points;
  // Negative so the ring runs clockwise: 10 segments give -36 degrees, taking the points from -90
  // to -126 and onwards.
  const float step = -360.0f / static_cast<float>(segmentCount);
  points.reserve(static_cast<size_t>(segmentCount));
  for (int i = 0; i < segmentCount; ++i) {
    const float theta = (step * static_cast<float>(i) - 90.0f) * 0.017453292f;
    points.push_back(VectorEx::ToVector2i(clipPosition + engine::Vector2(radius * std::cos(theta), radius * std::sin(theta))));
  }
  return points;
}

const ClipperLib::Path& AwakeCircleClipper::GetVertices() const {
  throw std::logic_error("AwakeCircleClipper has no clip ring; cut with a MovingCircleClipper or RuntimeCircleClipper");
}

const engine::Mesh& AwakeCircleClipper::GetMesh() const {
  throw std::logic_error("AwakeCircleClipper has no brush mesh; cut with a MovingCircleClipper or RuntimeCircleClipper");
}
