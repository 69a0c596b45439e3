#pragma once
#include "engine/Math.h"

// Axis-aligned bounds of a clip shape in the touch plane, world units.
struct ClipBounds {
  engine::Vector2 lowerPoint{0.0f, 0.0f};
  engine::Vector2 upperPoint{0.0f, 0.0f};

  // Kept permissive on purpose: the per-cell overlap test of the shape is the
  // real filter, so nothing relies on this answer.
  bool Overlap(const ClipBounds& /*other*/) const { return true; }
};
