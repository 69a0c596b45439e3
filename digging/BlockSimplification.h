#pragma once
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "engine/Math.h"

// The bounds a cell ring is simplified against, from TrunkGrid::BlockBounds.
struct CellBounds {
  ClipperLib::IntPoint lower;
  ClipperLib::IntPoint upper;
};

// Simplifies one cell ring and extracts the parts of its outline that do not
// run along a border shared with a neighbour cell. The cell's bounds are
// handed in, so nothing is remembered between calls.
class BlockSimplification {
 public:
  static int64_t epsilon;

  // Bits: 1 on the lower x line, 2 upper x, 4 lower y, 8 upper y.
  static int GetMask(const ClipperLib::IntPoint& p, const CellBounds& cell);
  static bool PointNotLieOnEdges(const ClipperLib::IntPoint& p, const CellBounds& cell);
  // Marks removable points strictly between a and b with mask 1.
  static void RamerDouglasPeucker(const ClipperLib::Path& inPolygon, const CellBounds& cell, std::vector<int>& mask,
                                  int a, int b, int& removeCount);
  // Returns the kept points (empty for fewer than 2 points, in which case
  // outEdges is left untouched) and appends the non-border runs, in world
  // units, to outEdges.
  static ClipperLib::Path Execute(const ClipperLib::Path& inPolygon, const CellBounds& cell,
                                  std::vector<std::vector<engine::Vector2>>& outEdges);
};
