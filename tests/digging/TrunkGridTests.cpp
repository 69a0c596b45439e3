/*
 * Builds small trunk grids and checks their cells, wall meshes and cuts. Cells are squares that
 * start with one polygon ring in integers scaled by 100000; a cut, by CutCircle or by a hand-made
 * clip given to ExecuteClip, changes the polygons of the cells it reaches, and their walls follow.
 * The joined edge mesh appends the cells' own walls in cell order. Two test doubles, a clip with a
 * fixed answer and a painter that counts its draws, show which steps of a cut ran.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "DiggingTestUtil.h"
#include "digging/BlockSimplification.h"
#include "digging/IClip.h"
#include "digging/VectorEx.h"

using ClipperLib::IntPoint;
using ClipperLib::Path;
using engine::Vector2;
using engine::Vector3;

TEST(TrunkGridTest, DefaultGridSizesAndCellLayout) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10);
  EXPECT_FLOAT_EQ(grid.width, 5.0f);
  EXPECT_FLOAT_EQ(grid.height, 5.0f);
  EXPECT_EQ(grid.blockSizeScaled, 50000);
  ASSERT_EQ(grid.blocks.size(), 100u);
  // Cells are stored column by column: Block(3, 7) is 3 * 10 + 7 = 73. Its ring starts at the
  // upper left corner, (3 * 50000, 8 * 50000), and runs counter-clockwise.
  const Path expected = {IntPoint(150000, 400000), IntPoint(150000, 350000), IntPoint(200000, 350000),
                         IntPoint(200000, 400000)};
  ASSERT_EQ(grid.blocks[73].polygons.size(), 1u);
  EXPECT_EQ(grid.blocks[73].polygons[0], expected);
  EXPECT_EQ(&grid.Block(3, 7), &grid.blocks[73]);

  EXPECT_EQ(grid.faceMesh.vertices[2], Vector3(5, 5, 0));
  EXPECT_EQ(grid.faceMesh.triangles, (std::vector<uint32_t>{0, 1, 3, 3, 1, 2}));
  // An uncut cell has four corners, doubled for front and back to 8 vertices, and four walls of
  // two triangles, so 24 indices.
  EXPECT_EQ(grid.edgeMesh.vertices.size(), 100u * 8u);
  EXPECT_EQ(grid.edgeMesh.triangles.size(), 100u * 24u);
}

TEST(TrunkGridTest, BlockSizeScaledTruncatesTheSinglePrecisionProduct) {
  // 0.65f times 100000 lands just under 65000 and is cut to 64999, where rounding would give
  // 65000; 0.3f comes out at 30000.
  const struct {
    float blockSize;
    int64_t scaled;
  } cases[] = {{0.65f, 64999}, {0.5f, 50000}, {1.0f, 100000}, {0.3f, 30000}};
  for (const auto& c : cases) EXPECT_EQ(MakeGrid(c.blockSize, 1, 1).blockSizeScaled, c.scaled) << c.blockSize;
}

TEST(TrunkGridTest, CellBoundsArePushedOutwardOnTheOuterBorder) {
  const int64_t S = 50000;
  // An inner cell's bounds span one cell, as (4, 6) gives 4S to 5S by 6S to 7S. On the border the
  // outer side moves out by one more cell: index 0 starts at -S instead of 0, index 9 of 10 ends
  // at 11S instead of 10S, and a lone cell grows on both sides.
  const struct {
    int res, x, y;
    IntPoint lower, upper;
  } cases[] = {
      {10, 0, 0, {-S, -S}, {S, S}},
      {10, 9, 9, {9 * S, 9 * S}, {11 * S, 11 * S}},
      {10, 4, 6, {4 * S, 6 * S}, {5 * S, 7 * S}},
      {1, 0, 0, {-S, -S}, {2 * S, 2 * S}},
  };
  for (const auto& c : cases) {
    TrunkGrid grid = MakeGrid(0.5f, c.res, c.res);
    const CellBounds cell = grid.BlockBounds(c.x, c.y);
    EXPECT_EQ(cell.lower, c.lower) << c.res << " " << c.x << "," << c.y;
    EXPECT_EQ(cell.upper, c.upper) << c.res << " " << c.x << "," << c.y;
  }
}

TEST(TrunkGridTest, EmptyAndNegativeResolutions) {
  TrunkGrid empty = MakeGrid(0.5f, 0, 4);
  EXPECT_TRUE(empty.blocks.empty());
  EXPECT_TRUE(empty.edgeMesh.vertices.empty());
  EXPECT_FLOAT_EQ(empty.width, 0.0f);
  DigToolShape tool;
  CutCircle(empty, tool, Vector2(0, 0), ClipType::Sub);  // must not touch any cell
  EXPECT_TRUE(empty.edgeMesh.triangles.empty());

  TrunkGrid negative;
  negative.blockSize = 0.5f;
  negative.resolutionX = -1;
  EXPECT_THROW(negative.Initialize(), std::invalid_argument);
}

TEST(DestructibleBlockTest, FreshCellWalls) {
  TrunkGrid grid = MakeGrid(0.5f, 1, 1, 1.0f);
  const DestructibleBlock& cell = grid.blocks[0];
  ASSERT_EQ(cell.subVertices.size(), 8u);
  ASSERT_EQ(cell.subTriangles.size(), 24u);
  // Ring point i owns vertices 2i in front and 2i + 1 behind, and its wall joins them to the next
  // point's pair. The last wall, from point 3, must wrap to vertices 0 and 1.
  const std::vector<uint32_t> first(cell.subTriangles.begin(), cell.subTriangles.begin() + 6);
  const std::vector<uint32_t> last(cell.subTriangles.end() - 6, cell.subTriangles.end());
  EXPECT_EQ(first, (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
  EXPECT_EQ(last, (std::vector<uint32_t>{6, 0, 7, 0, 1, 7}));
  EXPECT_EQ(cell.subVertices[0], Vector3(0, 0.5f, 0));
  EXPECT_EQ(cell.subVertices[1], Vector3(0, 0.5f, 1.0f));
  EXPECT_EQ(cell.subTexCoords[1], Vector2(0, 0.1f));
  EXPECT_EQ(cell.subNormals[1], Vector3(0, 1, 0));
}

TEST(DestructibleBlockTest, HoleRingFollowsTheOuterRing) {
  DestructibleBlock cell;
  Path outer = {{0, 100}, {0, 0}, {100, 0}, {100, 100}};
  Path hole;
  for (int i = 0; i < 10; ++i) hole.emplace_back(50 + i, 50);
  cell.UpdateSubEdgeMesh({outer, hole}, 2.0f);
  // Both rings share one vertex list: 4 + 10 points give 28 vertices and 14 walls of 6 indices,
  // 84. The hole therefore starts at vertex 4 * 2 = 8 and index 4 * 6 = 24.
  ASSERT_EQ(cell.subVertices.size(), 28u);
  ASSERT_EQ(cell.subTriangles.size(), 84u);
  EXPECT_FLOAT_EQ(cell.subVertices[8].x, 50.0f / VectorEx::float2int64);
  // The hole's last quad closes back to the hole's first vertex, not to 0.
  EXPECT_EQ(cell.subTriangles[83 - 4], 8u);
  EXPECT_EQ(cell.subTriangles[24], 8u);

  cell.UpdateSubEdgeMesh({}, 2.0f);  // an emptied cell has no walls at all
  EXPECT_TRUE(cell.subVertices.empty());
  EXPECT_TRUE(cell.subTriangles.empty());
}

TEST(TrunkGridTest, JoinedWallsOffsetEachCellsIndices) {
  TrunkGrid grid = MakeGrid(0.5f, 2, 1);
  ASSERT_EQ(grid.edgeMesh.vertices.size(), 16u);
  // The second cell's walls come after the first's 8 vertices and 24 indices, so its indices must
  // be raised by 8 to keep pointing at its own vertices.
  for (size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(grid.edgeMesh.triangles[24 + i], grid.blocks[1].subTriangles[i] + 8) << i;
  }
  EXPECT_EQ(grid.edgeMesh.vertices[8], grid.blocks[1].subVertices[0]);
}

namespace {

// A shape with a fixed answer to the cell test, to see what ExecuteClip does
// with cells the shape rejects.
class FixedClip : public IClip {
 public:
  ClipBounds bounds;
  Path ring;
  bool overlaps = true;
  engine::Mesh mesh;
  ClipBounds GetBounds() const override { return bounds; }
  const Path& GetVertices() const override { return ring; }
  const engine::Mesh& GetMesh() const override { return mesh; }
  bool CheckBlockOverlapping(Vector2, float) const override { return overlaps; }
};

struct CountingPainter : ITrunkPainter {
  int draws = 0;
  Vector2 offset, size;
  // Starts as Add so that a recorded Sub can only come from a draw.
  ClipType type = ClipType::Add;
  void DrawBrushInTrunkSpace(const engine::Mesh&, Vector2 o, Vector2 s, ClipType t) override {
    ++draws;
    offset = o;
    size = s;
    type = t;
  }
};

}  // namespace

TEST(ExecuteClipTest, CircleOverAWholeCellEmptiesItAndCircleInsideCutsAHole) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10);
  DigToolShape tool;
  // The centre of cell (3, 3), which spans 1.5 to 2.0 both ways; the circle covers all of it but
  // leaves part of cell (2, 3).
  CutCircle(grid, tool, Vector2(1.75f, 1.75f), ClipType::Sub);
  EXPECT_TRUE(grid.Block(3, 3).polygons.empty());
  EXPECT_TRUE(grid.Block(3, 3).subVertices.empty());
  EXPECT_FALSE(grid.Block(2, 3).polygons.empty());

  TrunkGrid big = MakeGrid(2.0f, 3, 3);
  DigToolShape small;
  small.diameter = 0.5f;
  CutCircle(big, small, Vector2(3.0f, 3.0f), ClipType::Sub);
  const auto& cell = big.Block(1, 1);
  // The circle lies wholly inside this cell, 2.0 to 4.0 both ways, so the cell keeps its outer
  // ring and gains the circle as a second one. Walls follow both: 4 corners plus 10 circle points,
  // two vertices each.
  ASSERT_EQ(cell.polygons.size(), 2u);
  EXPECT_EQ(cell.subVertices.size(), 2u * (4u + 10u));
  // The cell measures 200000 squared, 4e10. Area is signed by a ring's direction, hence fabs.
  EXPECT_NEAR(RingsArea(cell.polygons), 4e10 - std::fabs(ClipperLib::Area(small.vertices)), 1e3);
  // The neighbours' overlap test rejected them: untouched.
  EXPECT_EQ(big.Block(0, 1).polygons.size(), 1u);
  EXPECT_EQ(big.Block(0, 1).polygons[0].size(), 4u);
}

TEST(ExecuteClipTest, AddRefillsEachCellOnlyInsideItsSquare) {
  TrunkGrid grid = MakeGrid(0.5f, 4, 4);
  const double full = grid.MaterialArea();
  DigToolShape tool;
  tool.diameter = 1.6f;
  // Radius 0.8 reaches beyond the far corner of cell (1, 1), about 0.71 from the centre, so the
  // cell is emptied fully.
  CutCircle(grid, tool, Vector2(1.0f, 1.0f), ClipType::Sub);
  EXPECT_TRUE(grid.Block(1, 1).polygons.empty());
  CutCircle(grid, tool, Vector2(1.0f, 1.0f), ClipType::Add);
  EXPECT_NEAR(grid.MaterialArea(), full, 1e-9);
  // Ring points must stay in the cell's own square, not just in its wider border bounds: cell (0,
  // 0) has bounds from -S, yet its refilled ring may not go below 0.
  const int64_t S = grid.blockSizeScaled;
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) {
      for (const auto& ring : grid.Block(x, y).polygons) {
        for (const IntPoint& p : ring) {
          EXPECT_TRUE(p.X >= x * S && p.X <= (x + 1) * S && p.Y >= y * S && p.Y <= (y + 1) * S);
        }
      }
    }
  }
  // Added material over a cut-free trunk changes nothing: it never leaves the trunk.
  TrunkGrid fresh = MakeGrid(0.5f, 4, 4);
  CutCircle(fresh, tool, Vector2(0.0f, 0.0f), ClipType::Add);
  EXPECT_NEAR(fresh.MaterialArea(), full, 1e-9);
}

TEST(ExecuteClipTest, RejectedCellsKeepTheirPolygonsButTheBrushIsPainted) {
  // Placed at (2, -1), the trunk of 4 by 4 cells of 0.5 covers x 2 to 4 and y -1 to 1. The clip's
  // bounds and scaled ring are given in these outer coordinates and cover it exactly.
  TrunkGrid grid = MakeGrid(0.5f, 4, 4, 1.0f, Vector3(2.0f, -1.0f, 7.0f));
  CountingPainter painter;
  grid.painter = &painter;
  FixedClip clip;
  clip.bounds = {Vector2(2.0f, -1.0f), Vector2(4.0f, 1.0f)};
  clip.ring = {{200000, 100000}, {200000, -100000}, {400000, -100000}, {400000, 100000}};
  clip.overlaps = false;
  const auto before = grid.blocks;
  grid.ExecuteClip(clip, ClipType::Sub);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(grid.blocks[i].polygons, before[i].polygons);
  EXPECT_EQ(painter.draws, 1);
  EXPECT_EQ(painter.offset, Vector2(2.0f, -1.0f));
  EXPECT_EQ(painter.size, Vector2(2.0f, 2.0f));
  EXPECT_EQ(painter.type, ClipType::Sub);

  // The same square in trunk-local terms removes everything once allowed.
  clip.overlaps = true;
  grid.ExecuteClip(clip, ClipType::Sub);
  EXPECT_NEAR(grid.MaterialArea(), 0.0, 1e-12);
  EXPECT_EQ(painter.draws, 2);
}

TEST(ExecuteClipTest, BoundsOutsideTheTrunkEndTheCutWithoutPainting) {
  TrunkGrid grid = MakeGrid(0.5f, 4, 4);  // covers [0, 2] x [0, 2]
  CountingPainter painter;
  grid.painter = &painter;
  FixedClip clip;
  // Bounds divided by the cell size give cell indices, cut toward zero: 2.0 / 0.5 = 4 is past the
  // last index 3, and -0.5 / 0.5 = -1 is below 0.
  const ClipBounds outside[] = {
      {Vector2(2.1f, 0.5f), Vector2(3.0f, 1.0f)},    // right
      {Vector2(0.5f, 2.0f), Vector2(1.0f, 3.0f)},    // above, starting on the edge
      {Vector2(-3.0f, 0.5f), Vector2(-0.5f, 1.0f)},  // a whole cell or more to the left
      {Vector2(0.5f, -3.0f), Vector2(1.0f, -0.6f)},  // below
  };
  for (const auto& b : outside) {
    clip.bounds = b;
    grid.ExecuteClip(clip, ClipType::Sub);
  }
  EXPECT_EQ(painter.draws, 0);
  // Less than one cell to the left still selects column 0 (truncation toward zero).
  clip.bounds = {Vector2(-0.4f, 0.5f), Vector2(-0.1f, 1.0f)};
  // The new bounds, -0.4 / 0.5 and -0.1 / 0.5, both truncate to 0. The cell test refuses, so the
  // draw counted below shows only that the range was not empty.
  clip.overlaps = false;
  grid.ExecuteClip(clip, ClipType::Sub);
  EXPECT_EQ(painter.draws, 1);
}
