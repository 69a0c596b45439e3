/*
 * Pins down the outline, bounds and cell test of the digging tool without a grid: small callbacks
 * count cuts or record what the tool answers in place of cutting anything. While the callback
 * runs, the tool still holds both ends of a move; once it returns, previousTouchPoint is the new
 * point, so the same question can get a different answer. Unless a test sets them, the expected
 * numbers rest on a diameter of 1.2 and 10 segments.
 */
#include <gtest/gtest.h>

#include "digging/DigToolShape.h"
#include "digging/VectorEx.h"

using engine::Vector2;

namespace {
Vector2 World(const ClipperLib::IntPoint& p) { return VectorEx::ToVector2f(p); }
// One integer step is 1e-5 world units, so this allows two steps.
constexpr float kTol = 2e-5f;  // float rounding plus integer truncation
}  // namespace

TEST(DigToolShapeTest, CircleHasSegmentCountPointsStartingBelowTheCentreClockwise) {
  DigToolShape tool;
  tool.Build(Vector2(2.0f, 1.0f));
  ASSERT_EQ(tool.vertices.size(), 10u);
  ASSERT_EQ(tool.mesh.vertices.size(), 10u);
  EXPECT_NEAR(World(tool.vertices[0]).x, 2.0f, kTol);
  EXPECT_NEAR(World(tool.vertices[0]).y, 0.4f, kTol);
  EXPECT_LT(ClipperLib::Area(tool.vertices), 0.0);  // clockwise in a y-up frame
  // A convex ring of n points fans into n - 2 triangles, here 10 - 2 = 8.
  EXPECT_EQ(tool.mesh.triangles.size(), 3u * 8u);    // a convex fan
  EXPECT_NEAR(tool.mesh.normals[0].y, -1.0f, 1e-5f);
}

TEST(DigToolShapeTest, CapsuleAlongX) {
  DigToolShape tool;
  tool.Build(Vector2(0, 0), Vector2(1, 0));
  EXPECT_EQ(tool.touchLine.a, 0.0f);
  EXPECT_EQ(tool.touchLine.b, 1.0f);
  EXPECT_EQ(tool.touchLine.c, 0.0f);
  EXPECT_EQ(tool.touchLine.angle, 0.0f);
  ASSERT_EQ(tool.vertices.size(), 12u);
  // The ring is two half circles of 6 points joined by straight sides: 0 to 5 run from below the
  // start over its far side to the top, 6 to 11 from the top of the end down to its bottom.
  const struct {
    size_t index;
    Vector2 at;
  } cases[] = {{0, {0, -0.6f}}, {5, {0, 0.6f}}, {6, {1, 0.6f}}, {11, {1, -0.6f}}};
  for (const auto& c : cases) {
    EXPECT_NEAR(World(tool.vertices[c.index]).x, c.at.x, kTol) << c.index;
    EXPECT_NEAR(World(tool.vertices[c.index]).y, c.at.y, kTol) << c.index;
  }
  EXPECT_LT(ClipperLib::Area(tool.vertices), 0.0);
  EXPECT_EQ(tool.mesh.triangles.size(), 3u * 10u);
}

TEST(DigToolShapeTest, OddSegmentCountStillGivesAClosedClockwiseCapsule) {
  DigToolShape tool;
  tool.segmentCount = 7;
  tool.Build(Vector2(0, 0), Vector2(0, 2));
  ASSERT_EQ(tool.vertices.size(), 9u);
  EXPECT_LT(ClipperLib::Area(tool.vertices), 0.0);
  EXPECT_EQ(tool.mesh.triangles.size(), 3u * 7u);
}

TEST(DigToolShapeTest, AMoveOfExactlyTheMinimumDistanceDoesNotCut) {
  DigToolShape tool;
  int cuts = 0;
  auto cut = [&](const IClip&) { ++cuts; };
  EXPECT_FALSE(tool.FollowTo(Vector2(0.1f, 0.0f), cut));
  // The refused point is not stored. Otherwise the next move would measure 0.05 instead of 0.15,
  // and a slow finger would never cut.
  EXPECT_EQ(tool.previousTouchPoint, Vector2(0, 0));
  EXPECT_TRUE(tool.FollowTo(Vector2(0.15f, 0.0f), cut));
  EXPECT_EQ(cuts, 1);
  // The capsule spans the whole accumulated move.
  EXPECT_NEAR(World(tool.vertices[0]).x, 0.0f, kTol);
  EXPECT_NEAR(World(tool.vertices[6]).x, 0.15f, kTol);
  EXPECT_EQ(tool.previousTouchPoint, Vector2(0.15f, 0.0f));
}

TEST(DigToolShapeTest, BoundsAndCellTestFollowTheTouchPhase) {
  DigToolShape tool;
  int cuts = 0;
  auto cut = [&](const IClip&) { ++cuts; };
  tool.diameter = 1.0f;  // keeps the limits below exact in single precision
  tool.ApplyTouch(TouchPhase::Began, Vector2(1.0f, 1.0f), cut);
  ClipBounds b = tool.GetBounds();
  EXPECT_EQ(b.lowerPoint, Vector2(0.5f, 0.5f));
  EXPECT_EQ(b.upperPoint, Vector2(1.5f, 1.5f));
  // Began test is a strict box test: a cell of side 0.5 whose centre is
  // exactly 0.75 away touches only at the limit.
  EXPECT_FALSE(tool.CheckBlockOverlapping(Vector2(1.75f, 1.0f), 0.5f));
  // The same limit along y: half the diameter plus half the cell, 0.5 + 0.25 = 0.75, equals the
  // distance 1 - 0.25.
  EXPECT_FALSE(tool.CheckBlockOverlapping(Vector2(1.0f, 0.25f), 0.5f));
  EXPECT_TRUE(tool.CheckBlockOverlapping(Vector2(1.7f, 1.0f), 0.5f));

  tool.ApplyTouch(TouchPhase::Moved, Vector2(3.0f, 1.0f), cut);
  b = tool.GetBounds();  // the cut is over, so both points are the end point now
  EXPECT_EQ(b.lowerPoint, Vector2(2.5f, 0.5f));
  EXPECT_EQ(cuts, 2);
  // Moved test measures to the infinite line through the capsule.
  EXPECT_TRUE(tool.CheckBlockOverlapping(Vector2(100.0f, 1.5f), 0.5f));
  EXPECT_FALSE(tool.CheckBlockOverlapping(Vector2(1.0f, 3.0f), 0.5f));

  // Phases that do not cut leave the tool with empty bounds at the origin, and it rejects even the
  // cell at its last touch point.
  for (TouchPhase other : {TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Canceled}) {
    EXPECT_FALSE(tool.ApplyTouch(other, Vector2(9, 9), cut));
    EXPECT_EQ(tool.GetBounds().upperPoint, Vector2(0, 0));
    EXPECT_FALSE(tool.CheckBlockOverlapping(Vector2(3.0f, 1.0f), 0.5f));
  }
  EXPECT_EQ(cuts, 2);
}

TEST(DigToolShapeTest, MovedBoundsSpanBothPointsDuringTheCut) {
  DigToolShape tool;
  tool.previousTouchPoint = Vector2(1.0f, 2.0f);
  // Captured inside the callback, because afterwards the start point is lost. The corners are the
  // smaller and larger coordinates of both ends, widened by 0.6: 0 - 0.6 = -0.6 and 2 + 0.6 = 2.6.
  ClipBounds during;
  tool.ApplyTouch(TouchPhase::Moved, Vector2(0.0f, 0.5f),
                  [&](const IClip& c) { during = c.GetBounds(); });
  EXPECT_FLOAT_EQ(during.lowerPoint.x, -0.6f);
  EXPECT_FLOAT_EQ(during.lowerPoint.y, -0.1f);
  EXPECT_FLOAT_EQ(during.upperPoint.x, 1.6f);
  EXPECT_FLOAT_EQ(during.upperPoint.y, 2.6f);
}

TEST(DigToolShapeTest, FollowModeTestsTheCircleAroundTheCurrentPointOnly) {
  DigToolShape tool;  // touchPhase stays Began for the leader's tool
  bool farCellOverlaps = true;
  // The cell lies at the capsule's start but 5 units from the current point, far beyond 0.6 +
  // 0.25.
  tool.FollowTo(Vector2(5.0f, 0.0f), [&](const IClip& c) {
    farCellOverlaps = c.CheckBlockOverlapping(Vector2(0.0f, 0.0f), 0.5f);
  });
  EXPECT_FALSE(farCellOverlaps);
  EXPECT_EQ(tool.vertices.size(), 12u);  // yet the whole capsule is cut
}

TEST(TouchLineOverlapCheckTest, DividendDependsOnDirection) {
  const TouchLineOverlapCheck alongX(Vector2(0, 0), Vector2(1, 0));
  // About 0.505, just over the 0.5 that a unit square reaches across an axis-parallel line; the
  // diagonal case gives 0.714, just over the half diagonal 0.707.
  EXPECT_NEAR(alongX.dividend, 0.71428573f * 0.70710677f, 1e-6f);
  const TouchLineOverlapCheck diagonal(Vector2(0, 0), Vector2(1, 1));
  EXPECT_NEAR(diagonal.angle, 45.0f, 1e-4f);
  EXPECT_NEAR(diagonal.dividend, 0.71428573f, 1e-6f);
  EXPECT_NEAR(diagonal.GetDistance(Vector2(1, 0)), 0.70710677f, 1e-6f);
}
