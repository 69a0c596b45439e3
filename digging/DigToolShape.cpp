/*
 * Turns touch points into cuts. A new point enters through FollowTo or ApplyTouch, one of the two
 * Build overloads makes the ring and its brush mesh, and the callback receives this object as the
 * clip shape. GetBounds and CheckBlockOverlapping read the touch phase, the touch points and
 * touchLine, so these must describe the current cut until the callback returns.
 */
#include "digging/DigToolShape.h"

#include <algorithm>
#include <cmath>

#include "digging/Triangulate.h"
#include "digging/VectorEx.h"

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kDegToRad = 0.017453292f;
}

void DigToolShape::ResetTouchPoints() {
  currentTouchPoint = Vector2(0.0f, 0.0f);
  previousTouchPoint = Vector2(0.0f, 0.0f);
}

// The points must run clockwise, or Triangulate finds no ears. Points and normals pair up by
// index.
void DigToolShape::FillMesh(const std::vector<Vector3>& points, const std::vector<Vector3>& normals) {
  mesh.Clear();
  mesh.vertices = points;
  mesh.normals = normals;
  const std::vector<int> triangles = Triangulate::Execute(points);
  mesh.triangles.assign(triangles.begin(), triangles.end());
  mesh.Touch();
}

void DigToolShape::Build(Vector2 center) {
  const int n = segmentCount;
  const float r = diameter * 0.5f;
  const float step = -360.0f / static_cast<float>(n);
  vertices.assign(static_cast<size_t>(n), ClipperLib::IntPoint());
  std::vector<Vector3> v(static_cast<size_t>(n));
  std::vector<Vector3> normals(static_cast<size_t>(n));
  const Vector3 c3(center.x, center.y, 0.0f);
  for (int i = 0; i < n; ++i) {
    // Negative steps make the ring clockwise: with 10 segments the angles run -90, -126, -162 and
    // so on to -414 degrees.
    const float theta = (step * static_cast<float>(i) - 90.0f) * kDegToRad;
    const Vector2 point = center + Vector2(r * std::cos(theta), r * std::sin(theta));
    vertices[static_cast<size_t>(i)] = VectorEx::ToVector2i(point);
    v[static_cast<size_t>(i)] = VectorEx::ToVector3f(point);
    normals[static_cast<size_t>(i)] = (v[static_cast<size_t>(i)] - c3) / r;
  }
  FillMesh(v, normals);
}

void DigToolShape::Build(Vector2 begin, Vector2 end) {
  const int n = segmentCount;
  const float r = diameter * 0.5f;
  const int h = n / 2;
  const float step = -360.0f / static_cast<float>(n);
  // Set before any point is placed, because store turns both caps by its angle.
  touchLine = TouchLineOverlapCheck(begin, end);
  const size_t count = static_cast<size_t>(n + 2);
  vertices.assign(count, ClipperLib::IntPoint());
  std::vector<Vector3> v(count);
  std::vector<Vector3> normals(count);
  auto store = [&](size_t at, int i, Vector2 around) {
    const float theta = (touchLine.angle + 270.0f + step * static_cast<float>(i)) * kDegToRad;
    const Vector2 point = around + Vector2(r * std::cos(theta), r * std::sin(theta));
    vertices[at] = VectorEx::ToVector2i(point);
    v[at] = VectorEx::ToVector3f(point);
    normals[at] = VectorEx::ToVector3f((point - around) / r);
  };
  // Index h is used on both caps, which joins them with the two straight sides.
  for (int i = 0; i <= h; ++i) store(static_cast<size_t>(i), i, begin);
  // With 10 segments h is 5: begin fills slots 0 to 5 and end slots 6 to 11, hence the count of n
  // + 2.
  for (int i = h; i <= n; ++i) store(static_cast<size_t>(i + 1), i, end);
  FillMesh(v, normals);
}

bool DigToolShape::MovedFarEnough() const {
  // Compares squares, which saves a root. At the default 0.1, two steps of 0.06 in one direction
  // cut on the second, at 0.12.
  const Vector2 d = currentTouchPoint - previousTouchPoint;
  return d.x * d.x + d.y * d.y > touchMoveDistance * touchMoveDistance;
}

bool DigToolShape::FollowTo(Vector2 point, const CutFn& cut) {
  currentTouchPoint = point;
  if (!MovedFarEnough()) return false;
  Build(previousTouchPoint, currentTouchPoint);
  cut(*this);
  // Moves up only after the cut, since GetBounds spans previous to current; the next capsule then
  // starts where this one ended.
  previousTouchPoint = currentTouchPoint;
  return true;
}

bool DigToolShape::ApplyTouch(TouchPhase phase, Vector2 point, const CutFn& cut) {
  touchPhase = phase;
  if (phase == TouchPhase::Began) {
    currentTouchPoint = point;
    Build(currentTouchPoint);
    cut(*this);
    previousTouchPoint = currentTouchPoint;
    return true;
  }
  if (phase == TouchPhase::Moved) return FollowTo(point, cut);
  return false;
}

ClipBounds DigToolShape::GetBounds() const {
  const float r = diameter * 0.5f;
  ClipBounds bounds;
  switch (touchPhase) {
    case TouchPhase::Moved:
      bounds.lowerPoint = Vector2(std::min(previousTouchPoint.x, currentTouchPoint.x) - r,
                                  std::min(previousTouchPoint.y, currentTouchPoint.y) - r);
      bounds.upperPoint = Vector2(std::max(previousTouchPoint.x, currentTouchPoint.x) + r,
                                  std::max(previousTouchPoint.y, currentTouchPoint.y) + r);
      break;
    case TouchPhase::Began:
      bounds.lowerPoint = currentTouchPoint - Vector2(r, r);
      bounds.upperPoint = currentTouchPoint + Vector2(r, r);
      break;
    default:
      break;
  }
  return bounds;
}

bool DigToolShape::CheckBlockOverlapping(Vector2 p, float size) const {
  switch (touchPhase) {
    case TouchPhase::Moved:
      // The line has no ends, so cells beyond the capsule can pass here; the range taken from
      // GetBounds limits how far.
      return touchLine.GetDistance(p) - diameter * 0.5f - size / touchLine.dividend < 0.0f;
    case TouchPhase::Began:
      // Tests the circle's bounding square: with diameter 1.2 and size 0.5, a cell passes when its
      // centre is within 0.85 on both axes.
      return std::fabs(currentTouchPoint.x - p.x) - diameter * 0.5f - size * 0.5f < 0.0f &&
             std::fabs(currentTouchPoint.y - p.y) - diameter * 0.5f - size * 0.5f < 0.0f;
    default:
      return false;
  }
}
