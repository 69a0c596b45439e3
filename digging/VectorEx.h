#pragma once
#include <polyclipping/clipper.hpp>

#include "engine/Math.h"

// Conversions between world units and the integer polygon frame.
class VectorEx {
 public:
  // Integer units per world unit.
  static constexpr float float2int64 = 100000.0f;

  // a*x + b*y + c = 0 with (a, b) the unit normal.
  struct Line {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float angle = 0.0f;

    Line() = default;
    Line(const ClipperLib::IntPoint& p1, const ClipperLib::IntPoint& p2);
    Line(engine::Vector2 p1, engine::Vector2 p2);

    float GetDistance(const ClipperLib::IntPoint& p) const;
    float GetDistance(engine::Vector2 p) const;
  };

  // Single-precision product truncated toward zero.
  static ClipperLib::IntPoint ToVector2i(engine::Vector2 p);
  static ClipperLib::IntPoint ToVector2i(const engine::Vector3& p);
  static engine::Vector3 ToVector3f(engine::Vector2 p);
  static engine::Vector3 ToVector3f(const ClipperLib::IntPoint& p);
  static engine::Vector2 ToVector2f(const ClipperLib::IntPoint& p);
  static float Cross(engine::Vector2 A, engine::Vector2 B);
  static engine::Vector2 Cross(engine::Vector2 A, float s);
};
