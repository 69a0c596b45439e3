#pragma once
#include "engine/Math.h"

// The infinite line through the two points of a capsule cut, with the factor
// that widens the cell test for the line's direction.
struct TouchLineOverlapCheck {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float angle = 0.0f;
  float dividend = 0.0f;

  TouchLineOverlapCheck() = default;
  TouchLineOverlapCheck(engine::Vector2 p1, engine::Vector2 p2);

  // Distance to the infinite line, not to the segment.
  float GetDistance(engine::Vector2 p) const;
};
