#pragma once
#include <functional>

#include <polyclipping/clipper.hpp>

#include "digging/ClipType.h"
#include "digging/IClip.h"
#include "digging/TouchLineOverlapCheck.h"
#include "digging/TouchPhase.h"
#include "engine/Math.h"
#include "engine/Mesh.h"

// The shape side of a dig tool, free of scene objects: the circle or capsule
// ring it cuts, its brush mesh and the bookkeeping of when to cut next.
// Points are in the touch plane, world units.
class DigToolShape : public IClip {
 public:
  using CutFn = std::function<void(const IClip&)>;

  ClipType clipType = ClipType::Sub;
  float diameter = 1.2f;
  int segmentCount = 10;
  // Moves of this length or less make no cut; they add up until one does.
  float touchMoveDistance = 0.1f;
  engine::Vector2 currentTouchPoint{0.0f, 0.0f};
  engine::Vector2 previousTouchPoint{0.0f, 0.0f};
  TouchPhase touchPhase = TouchPhase::Began;
  TouchLineOverlapCheck touchLine;
  ClipperLib::Path vertices;
  engine::Mesh mesh;

  DigToolShape() { mesh.frequentUpdates = true; }

  float radius() const { return diameter * 0.5f; }
  void ResetTouchPoints();

  // Circle of segmentCount points, starting straight below the centre, clockwise.
  void Build(engine::Vector2 center);
  // Capsule of segmentCount + 2 points swept from begin to end, clockwise.
  void Build(engine::Vector2 begin, engine::Vector2 end);

  // Tool carried by the leader: cuts a capsule from the last cut to `point`
  // once it is far enough. Returns whether it cut.
  bool FollowTo(engine::Vector2 point, const CutFn& cut);
  // Touch-driven tool, with the touch already projected onto the touch plane.
  bool ApplyTouch(TouchPhase phase, engine::Vector2 point, const CutFn& cut);

  ClipBounds GetBounds() const override;
  const ClipperLib::Path& GetVertices() const override { return vertices; }
  const engine::Mesh& GetMesh() const override { return mesh; }
  bool CheckBlockOverlapping(engine::Vector2 p, float size) const override;

 private:
  bool MovedFarEnough() const;
  void FillMesh(const std::vector<engine::Vector3>& points, const std::vector<engine::Vector3>& normals);
};
