/*
 * Checks which index triples triangulation returns for small rings, first against exact lists,
 * then by total area for a concave ring, and tests the two geometric predicates directly. Four or
 * more corners must run clockwise, with y pointing up, to yield triangles; the result holds three
 * ring indices per triangle.
 */
#include <gtest/gtest.h>

#include "digging/Triangulate.h"

using engine::Vector2;
using engine::Vector3;

struct TriangulateCase {
  const char* name;
  std::vector<Vector3> ring;
  std::vector<int> expected;
};

// Three points come back as 0, 1, 2 even when counter-clockwise, while the counter-clockwise
// square yields an empty list.
TEST(TriangulateTest, OrientationAndSize) {
  const TriangulateCase cases[] = {
      {"clockwise square", {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 2, 0, 2, 3}},
      {"counter-clockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}},
      {"3 points, counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}},
      {"2 points", {{0, 0, 0}, {1, 0, 0}}, {}},
      {"clockwise pentagon gives a fan",
       {{0, 2, 0}, {2, 2, 0}, {3, 0, 0}, {1, -1, 0}, {-1, 0, 0}},
       {0, 1, 2, 0, 2, 3, 0, 3, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(Triangulate::Execute(c.ring), c.expected) << c.name;
}

TEST(TriangulateTest, ConcaveClockwiseRingIsCoveredByItsTriangles) {
  // An L shape, clockwise; its reflex corner must not become an ear.
  const std::vector<Vector3> ring = {{0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}};
  const std::vector<int> tris = Triangulate::Execute(ring);
  // Six corners give 6 - 2 = 4 triangles, so 12 indices.
  ASSERT_EQ(tris.size(), 12u);
  float area = 0.0f;
  for (size_t t = 0; t < tris.size(); t += 3) {
    const Vector3 a = ring[tris[t]], b = ring[tris[t + 1]], c = ring[tris[t + 2]];
    area += 0.5f * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  // The L is a 2 by 2 square less a 1 by 1 corner: 4 - 1 = 3.
  EXPECT_FLOAT_EQ(area, 3.0f);
}

TEST(TriangulateTest, PointsOnEdgesOrCornersAreNotContained) {
  const Vector2 A(0, 0), B(0, 2), C(2, 0);
  EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, A));
  EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, Vector2(1, 1)));  // on BC
  EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, Vector2(0, 1)));  // on AB
  EXPECT_TRUE(Triangulate::TriangleContainsPoint(A, B, C, Vector2(0.5f, 0.5f)));
  EXPECT_TRUE(Triangulate::TriangleIsClockwise(A, B, C));
  EXPECT_TRUE(Triangulate::TriangleIsClockwise(A, Vector2(1, 0), Vector2(2, 0)));  // straight
  EXPECT_FALSE(Triangulate::TriangleIsClockwise(A, C, B));
}
