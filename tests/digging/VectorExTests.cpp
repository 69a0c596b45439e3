/*
 * Checks conversion between float coordinates and integers scaled by 100000, in both directions,
 * and the angle and distance of lines built from either kind of point.
 */
#include <gtest/gtest.h>

#include "digging/VectorEx.h"

using engine::Vector2;

struct ToIntCase {
  Vector2 in;
  int64_t x, y;
};

TEST(VectorExTest, ToVector2iTruncatesTowardZero) {
  // -0.000015 scales to -1.5 and must give -1; flooring would give -2.
  const ToIntCase cases[] = {
      {{-0.000015f, 0.000015f}, -1, 1},
      {{0.5f, -0.5f}, 50000, -50000},
      {{0.65f, -0.65f}, 64999, -64999},  // product 64999.996 in single precision
      {{-0.000009f, 0.000009f}, 0, 0},
  };
  for (const auto& c : cases) {
    const ClipperLib::IntPoint p = VectorEx::ToVector2i(c.in);
    EXPECT_EQ(p.X, c.x) << c.in.x;
    EXPECT_EQ(p.Y, c.y) << c.in.y;
  }
  const auto p3 = VectorEx::ToVector2i(engine::Vector3(1.0f, 2.0f, 99.0f));
  EXPECT_EQ(p3.X, 100000);
  EXPECT_EQ(p3.Y, 200000);
}

TEST(VectorExTest, IntegerToFloatDividesAfterConversion) {
  // Integer division would turn -150000 / 100000 into -1 instead of -1.5.
  const auto v = VectorEx::ToVector3f(ClipperLib::IntPoint(50000, -150000));
  EXPECT_FLOAT_EQ(v.x, 0.5f);
  EXPECT_FLOAT_EQ(v.y, -1.5f);
  EXPECT_EQ(v.z, 0.0f);
}

TEST(VectorExTest, IntegerLineMeasuresDistanceInIntegerUnits) {
  const VectorEx::Line line(ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(100000, 0));
  // 1 rather than 100000 means the coefficients are normalised by the line's length.
  EXPECT_FLOAT_EQ(line.b, 1.0f);
  EXPECT_FLOAT_EQ(line.GetDistance(ClipperLib::IntPoint(12345, -3000)), 3000.0f);
  EXPECT_EQ(line.angle, 0.0f);
}

TEST(VectorExTest, FloatLineAngleIsDirectionInDegrees) {
  const VectorEx::Line up(Vector2(1, 1), Vector2(1, 3));
  EXPECT_NEAR(up.angle, 90.0f, 1e-4f);
  // (4, 0) lies below the start point, yet the result is 3, not the 3.16 to that point: distance
  // is to the endless line.
  EXPECT_NEAR(up.GetDistance(Vector2(4, 0)), 3.0f, 1e-5f);
}
