#include "digging/TouchLineOverlapCheck.h"

#include <cmath>

using engine::Vector2;

TouchLineOverlapCheck::TouchLineOverlapCheck(Vector2 p1, Vector2 p2) {
  const Vector2 d = p2 - p1;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  a = -d.y / length;
  b = d.x / length;
  c = -(b * p1.y + a * p1.x);
  angle = std::atan2(-a, b) * 57.29578f;
  const float s = (d.x / d.y < 0.0f) ? angle : -angle;
  dividend = std::fabs(std::cos((45.0f + s) * 0.017453292f) * 0.71428573f);
}

float TouchLineOverlapCheck::GetDistance(Vector2 p) const { return std::fabs(c + (b * p.y + a * p.x)); }
