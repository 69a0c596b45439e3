/*
 * Converts points between world units and the integer polygon frame by scaling with float2int64,
 * and builds line equations whose normal has length one, so the distance to a point is a single
 * dot product.
 */
#include "digging/VectorEx.h"

#include <cmath>
#include <cstdint>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using engine::Vector2;
using engine::Vector3;

VectorEx::Line::Line(const IntPoint& p1, const IntPoint& p2) {
  // The differences are taken in 64-bit integers, so they are exact before rounding to float. The
  // points must differ: a zero length turns a, b and c into NaN.
  const int64_t dx = p2.X - p1.X;
  const int64_t dy = p2.Y - p1.Y;
  const float length = std::sqrt(static_cast<float>(dx * dx + dy * dy));
  a = static_cast<float>(-dy) / length;
  b = static_cast<float>(dx) / length;
  c = -(b * static_cast<float>(p1.Y) + a * static_cast<float>(p1.X));
  angle = 0.0f;
}

VectorEx::Line::Line(Vector2 p1, Vector2 p2) {
  const Vector2 d = p2 - p1;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  a = -d.y / length;
  b = d.x / length;
  c = -(b * p1.y + a * p1.x);
  // Since -a and b are the direction's y and x, this is the heading in degrees: from (0, 0) to (0,
  // 2), a is -1, b is 0 and the angle 90.
  angle = std::atan2(-a, b) * 57.29578f;
}

float VectorEx::Line::GetDistance(const IntPoint& p) const {
  return std::fabs(a * static_cast<float>(p.X) + b * static_cast<float>(p.Y) + c);
}

float VectorEx::Line::GetDistance(Vector2 p) const { return std::fabs(a * p.x + b * p.y + c); }

IntPoint VectorEx::ToVector2i(Vector2 p) {
  const float x = p.x * float2int64;
  const float y = p.y * float2int64;
  return IntPoint(static_cast<cInt>(x), static_cast<cInt>(y));
}

IntPoint VectorEx::ToVector2i(const Vector3& p) { return ToVector2i(Vector2(p.x, p.y)); }

Vector3 VectorEx::ToVector3f(Vector2 p) { return Vector3(p.x, p.y, 0.0f); }

Vector3 VectorEx::ToVector3f(const IntPoint& p) {
  return Vector3(static_cast<float>(p.X) / float2int64, static_cast<float>(p.Y) / float2int64, 0.0f);
}

Vector2 VectorEx::ToVector2f(const IntPoint& p) {
  return Vector2(static_cast<float>(p.X) / float2int64, static_cast<float>(p.Y) / float2int64);
}

float VectorEx::Cross(Vector2 A, Vector2 B) { return A.x * B.y - A.y * B.x; }

// A quarter turn counterclockwise, scaled by s: (1, 0) with s = 2 gives (0, 2).
Vector2 VectorEx::Cross(Vector2 A, float s) { return Vector2(-s * A.y, s * A.x); }
