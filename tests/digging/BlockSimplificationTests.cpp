/*
 * Checks how the outline of one dug cell is reduced and how the parts that form the visible edge
 * are picked out of it. Points are first classified against the four sides of their cell. That
 * decides which points may be dropped as collinear and which stretches of the ring are reported as
 * edges. Sides shared with a neighbouring cell yield no edge, while the trunk's outer sides do.
 */
#include <gtest/gtest.h>

#include "DiggingTestUtil.h"
#include "digging/BlockSimplification.h"
#include "digging/VectorEx.h"

using ClipperLib::IntPoint;
using ClipperLib::Path;
using engine::Vector2;

namespace {
// The side of one 0.5 cell in integer clipping units, at 100000 units per world unit, so cell (4,
// 6) spans 4S to 5S across and 6S to 7S up.
constexpr int64_t S = 50000;
}

// The mask bits are 1 for left, 2 for right, 4 for bottom and 8 for top, and a corner sets two of
// them. The match is exact: one unit inside a side already clears its bit.
TEST(BlockSimplificationTest, GetMaskOfInnerCellPoints) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10);
  const CellBounds cell = grid.BlockBounds(4, 6);
  const struct {
    IntPoint p;
    int mask;
  } cases[] = {
      {{4 * S, 6 * S}, 1 | 4}, {{5 * S, 7 * S}, 2 | 8}, {{4 * S, 7 * S}, 1 | 8},
      {{5 * S, 6 * S + 1}, 2}, {{4 * S + 1, 6 * S + 1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BlockSimplification::GetMask(c.p, cell), c.mask) << c.p.X << "," << c.p.Y;
}

TEST(BlockSimplificationTest, OuterBorderPointsCountAsNotOnEdges) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10);
  const CellBounds cell = grid.BlockBounds(0, 5);
  EXPECT_TRUE(BlockSimplification::PointNotLieOnEdges(IntPoint(0, 5 * S + 10), cell));  // trunk's left side
  EXPECT_FALSE(BlockSimplification::PointNotLieOnEdges(IntPoint(S, 5 * S + 10), cell));  // shared side
  EXPECT_FALSE(BlockSimplification::PointNotLieOnEdges(IntPoint(100, 5 * S), cell));      // shared bottom
}

TEST(BlockSimplificationTest, CollinearMiddlePointIsRemovedOnlyInsideTheCell) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10);
  const CellBounds cell = grid.BlockBounds(4, 4);
  const struct {
    Path points;
    int removed;
  } cases[] = {
      {{{4 * S + 10, 4 * S + 10}, {4 * S + 20, 4 * S + 20}, {4 * S + 30, 4 * S + 30}}, 1},
      {{{4 * S, 4 * S + 10}, {4 * S, 4 * S + 20}, {4 * S, 4 * S + 30}}, 0},  // on the left border
  };
  for (const auto& c : cases) {
    // One mask entry per point. The call covers indices 0 to 2, whose ends anchor the line, so
    // just the middle point can be marked with 1 and counted.
    std::vector<int> mask(3, 0);
    int removeCount = 0;
    BlockSimplification::RamerDouglasPeucker(c.points, cell, mask, 0, 2, removeCount);
    EXPECT_EQ(removeCount, c.removed);
    EXPECT_EQ(mask[1], c.removed);
  }
}

TEST(BlockSimplificationTest, ExecuteKeepsOnlyOutlineOffSharedBorders) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10);
  std::vector<std::vector<Vector2>> edges;

  Path kept = BlockSimplification::Execute(grid.CellSquare(4, 4), grid.BlockBounds(4, 4), edges);
  EXPECT_EQ(kept.size(), 4u);  // epsilon 0 removes nothing
  EXPECT_TRUE(edges.empty());

  // Column 0 has its left side on the trunk's outline, so that side alone comes back as an edge;
  // 5S / 100000 gives the 2.5 at its top.
  BlockSimplification::Execute(grid.CellSquare(0, 4), grid.BlockBounds(0, 4), edges);
  ASSERT_EQ(edges.size(), 1u);
  ASSERT_EQ(edges[0].size(), 2u);
  EXPECT_EQ(edges[0][0], Vector2(0.0f, 2.5f));  // top-left
  EXPECT_EQ(edges[0][1], Vector2(0.0f, 2.0f));  // bottom-left

  // A notch in the top of an inner cell, with the ring starting inside the
  // notch: the run that reaches the ring's end is closed with its first point.
  edges.clear();
  // Points 1 to 6 follow the cell's shared sides, so the two slopes of the notch remain: 0 to 1,
  // and 6 back to 0 across the end of the ring.
  const Path notched = {{4 * S + 200, 5 * S - 100}, {4 * S + 300, 5 * S}, {5 * S, 5 * S},
                        {5 * S, 4 * S}, {4 * S, 4 * S}, {4 * S, 5 * S}, {4 * S + 100, 5 * S}};
  BlockSimplification::Execute(notched, grid.BlockBounds(4, 4), edges);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0].size(), 2u);
  ASSERT_EQ(edges[1].size(), 2u);
  EXPECT_EQ(edges[1][0], VectorEx::ToVector2f(notched[6]));
  EXPECT_EQ(edges[1][1], VectorEx::ToVector2f(notched[0]));

  edges.clear();
  // A single point encloses no area, so it gives neither a kept path nor an edge.
  EXPECT_TRUE(BlockSimplification::Execute(Path{{1, 1}}, grid.BlockBounds(4, 4), edges).empty());
  EXPECT_TRUE(edges.empty());
}
