/*
 * Derives a line from two points and precomputes the divisor for the cell test.
 */
#include "digging/TouchLineOverlapCheck.h"

#include <cmath>

#include "digging/VectorEx.h"

using engine::Vector2;

TouchLineOverlapCheck::TouchLineOverlapCheck(Vector2 p1, Vector2 p2) {
  const VectorEx::Line line(p1, p2);
  a = line.a;
  b = line.b;
  c = line.c;
  angle = line.angle;
  const Vector2 d = p2 - p1;
  const float s = (d.x / d.y < 0.0f) ? angle : -angle;
  // At 45 + s = 0 the margin size / dividend is 1.4 cells; it grows as the cosine shrinks.
  dividend = std::fabs(std::cos((45.0f + s) * 0.017453292f) * 0.71428573f);
}

float TouchLineOverlapCheck::GetDistance(Vector2 p) const { return std::fabs(c + (b * p.y + a * p.x)); }
