#pragma once
// Small helpers shared by the digging tests.
#include <polyclipping/clipper.hpp>

#include "digging/ClipType.h"
#include "digging/DigToolShape.h"
#include "digging/TrunkGrid.h"

inline TrunkGrid MakeGrid(float blockSize, int resX, int resY, float depth = 1.0f,
                          engine::Vector3 position = engine::Vector3(0.0f)) {
  TrunkGrid grid;
  grid.blockSize = blockSize;
  grid.resolutionX = resX;
  grid.resolutionY = resY;
  grid.depth = depth;
  grid.position = position;
  grid.Initialize();
  return grid;
}

// A circle cut, as a touch that begins at `center`.
inline void CutCircle(TrunkGrid& grid, DigToolShape& tool, engine::Vector2 center, ClipType type) {
  tool.clipType = type;
  tool.ApplyTouch(TouchPhase::Began, center, [&](const IClip& c) { grid.ExecuteClip(c, type); });
}

// A capsule cut, as a touch that moves from `from` to `to`. False when the
// move was too short to cut.
inline bool CutCapsule(TrunkGrid& grid, DigToolShape& tool, engine::Vector2 from, engine::Vector2 to,
                       ClipType type) {
  tool.clipType = type;
  tool.previousTouchPoint = from;
  return tool.ApplyTouch(TouchPhase::Moved, to, [&](const IClip& c) { grid.ExecuteClip(c, type); });
}

inline double RingsArea(const ClipperLib::Paths& rings) {
  double area = 0.0;
  for (const auto& r : rings) area += ClipperLib::Area(r);
  return area;
}
