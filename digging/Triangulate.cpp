/*
 * Cuts a ring into triangles by walking three corners i0, i1, i2 around it and clipping off i1
 * whenever their triangle is clockwise and holds no other remaining point. When the walk
 * completes, a ring of n points has given n - 2 triangles, as indices into the input.
 */
#include "digging/Triangulate.h"

using engine::Vector2;
using engine::Vector3;

std::vector<int> Triangulate::Execute(const std::vector<Vector3>& vertices) {
  std::vector<int> result;
  const int n = static_cast<int>(vertices.size());
  if (n == 3) return {0, 1, 2};
  if (n < 3) return result;

  std::vector<bool> removed(n, false);
  int remaining = n;
  // Bounds the walk for rings with no ear left; the triangles found so far are then returned.
  int counter = 3 * n;
  int i0 = 0, i1 = 1, i2 = 2;
  for (;;) {
    const Vector2 A(vertices[i0].x, vertices[i0].y);
    const Vector2 B(vertices[i1].x, vertices[i1].y);
    const Vector2 C(vertices[i2].x, vertices[i2].y);
    // NaN corners fall through to the else branch like convex-the-wrong-way ones.
    if (TriangleIsClockwise(A, B, C)) {
      bool blocked = false;
      for (int j = 0; j < n; ++j) {
        if (j == i0 || j == i1 || j == i2 || removed[j]) continue;
        if (TriangleContainsPoint(A, B, C, Vector2(vertices[j].x, vertices[j].y))) {
          blocked = true;
          break;
        }
      }
      if (!blocked) {
        result.push_back(i0);
        result.push_back(i1);
        result.push_back(i2);
        if (remaining == 3) return result;
        // i0 stays for the next ear: a clockwise square gives 0 1 2, then 0 2 3.
        removed[i1] = true;
        --remaining;
      } else {
        i0 = i1;
      }
    } else {
      i0 = i1;
    }
    i1 = i2;
    int next = i2;
    for (int tries = 0; tries < n; ++tries) {
      next = (next + 1) % n;
      if (!removed[next]) break;
    }
    i2 = next;
    if (counter > 0) {
      --counter;
    } else {
      return result;
    }
  }
}

bool Triangulate::TriangleIsClockwise(Vector2 A, Vector2 B, Vector2 C) {
  return (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) <= 0.0f;
}

bool Triangulate::TriangleContainsPoint(Vector2 A, Vector2 B, Vector2 C, Vector2 P) {
  const float d1 = (A.x - C.x) * (P.y - C.y) - (A.y - C.y) * (P.x - C.x);
  const float d2 = (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
  const float d3 = (C.x - B.x) * (P.y - B.y) - (C.y - B.y) * (P.x - B.x);
  // Equal signs on all three edges work for either winding; a zero fails both tests.
  return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}
