/*
 * Tests points against axis-aligned rectangles and clips one rectangle to another; points on an
 * edge count as inside.
 */
#pragma once
// A rectangle in canvas units (origin bottom-left, y up).
#include "engine/Math.h"

namespace engine {

struct CanvasRect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  CanvasRect Intersect(const CanvasRect& o) const {
    const float x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
    const float x1 = xMax() < o.xMax() ? xMax() : o.xMax(), y1 = yMax() < o.yMax() ? yMax() : o.yMax();
    // Disjoint rectangles get size zero, never negative: 0..10 against 20..30 gives x 20, width 0.
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }
  friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

}  // namespace engine
