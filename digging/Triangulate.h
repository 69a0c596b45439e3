#pragma once
#include <vector>

#include "engine/Math.h"

// Ear clipping for the dig tools' clockwise rings (x right, y up).
class Triangulate {
 public:
  // Only x and y are read. A counter-clockwise ring yields no triangles.
  static std::vector<int> Execute(const std::vector<engine::Vector3>& vertices);
  // A straight corner counts as clockwise.
  static bool TriangleIsClockwise(engine::Vector2 A, engine::Vector2 B, engine::Vector2 C);
  // Strictly inside: points on an edge or corner do not count, so repeated
  // and collinear points never block an ear.
  static bool TriangleContainsPoint(engine::Vector2 A, engine::Vector2 B, engine::Vector2 C,
                                    engine::Vector2 P);
};
