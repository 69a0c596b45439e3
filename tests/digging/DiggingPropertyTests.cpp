// Seeded random cut sequences: invariants of the cell grid, and the dug area
// against an independent polygon library.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include <geos_c.h>

#include "DiggingTestUtil.h"
#include "digging/VectorEx.h"

using ClipperLib::IntPoint;
using ClipperLib::Path;
using engine::Vector2;

namespace {

struct Cut {
  bool capsule = false;
  Vector2 from, to;
  float diameter = 1.2f;
  ClipType type = ClipType::Sub;
};

// Cuts on and around a trunk at (ox, oy) of size w x h; long and short
// capsules, some starting or ending off the trunk, one in five an Add.
std::vector<Cut> RandomCuts(uint32_t seed, int count, float ox, float oy, float w, float h) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> ux(ox - 0.8f, ox + w + 0.8f), uy(oy - 0.8f, oy + h + 0.8f);
  std::uniform_real_distribution<float> step(-1.2f, 1.2f), diameter(0.2f, 1.6f), unit(0.0f, 1.0f);
  std::vector<Cut> cuts;
  for (int i = 0; i < count; ++i) {
    Cut c;
    c.from = Vector2(ux(rng), uy(rng));
    c.capsule = unit(rng) < 0.7f;
    c.to = c.from + Vector2(step(rng), step(rng));
    c.diameter = diameter(rng);
    c.type = unit(rng) < 0.2f ? ClipType::Add : ClipType::Sub;
    cuts.push_back(c);
  }
  return cuts;
}

// Runs the cut through the tool; returns the ring in the trunk-local frame,
// empty when the move was too short to cut.
Path Apply(TrunkGrid& grid, DigToolShape& tool, const Cut& c) {
  tool.diameter = c.diameter;
  bool cut = true;
  if (c.capsule) {
    cut = CutCapsule(grid, tool, c.from, c.to, c.type);
  } else {
    CutCircle(grid, tool, c.from, c.type);
  }
  if (!cut) return {};
  const IntPoint P2 = VectorEx::ToVector2i(Vector2(grid.position.x, grid.position.y));
  Path local;
  for (const IntPoint& p : tool.vertices) local.emplace_back(p.X - P2.X, p.Y - P2.Y);
  return local;
}

// Union of the intervals along one border line covered by the cell's outline.
std::vector<std::pair<int64_t, int64_t>> BorderCover(const DestructibleBlock& cell, bool vertical,
                                                     int64_t line) {
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const Path& ring : cell.polygons) {
    for (size_t k = 0; k < ring.size(); ++k) {
      const IntPoint& a = ring[k];
      const IntPoint& b = ring[(k + 1) % ring.size()];
      if (vertical && a.X == line && b.X == line) spans.emplace_back(std::min(a.Y, b.Y), std::max(a.Y, b.Y));
      if (!vertical && a.Y == line && b.Y == line) spans.emplace_back(std::min(a.X, b.X), std::max(a.X, b.X));
    }
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<int64_t, int64_t>> merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, s.second);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

class Geos {
 public:
  Geos() : h_(GEOS_init_r()) {}
  ~Geos() { GEOS_finish_r(h_); }
  GEOSGeometry* Polygon(const Path& ring) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(ring.size() + 1), 2);
    for (size_t i = 0; i <= ring.size(); ++i) {
      const IntPoint& p = ring[i % ring.size()];
      GEOSCoordSeq_setXY_r(h_, seq, static_cast<unsigned>(i), static_cast<double>(p.X),
                           static_cast<double>(p.Y));
    }
    return GEOSGeom_createPolygon_r(h_, GEOSGeom_createLinearRing_r(h_, seq), nullptr, 0);
  }
  // Replaces `into` by the result of op(into, other); frees both inputs.
  template <class Op>
  GEOSGeometry* Combine(GEOSGeometry* into, GEOSGeometry* other, Op op) {
    GEOSGeometry* result = op(h_, into, other);
    GEOSGeom_destroy_r(h_, into);
    GEOSGeom_destroy_r(h_, other);
    return result;
  }
  GEOSContextHandle_t h() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

struct SeededCuts : ::testing::TestWithParam<uint32_t> {};

}  // namespace

TEST_P(SeededCuts, CellsStayInsideTheirSquaresAndAgreeOnSharedBorders) {
  TrunkGrid grid = MakeGrid(0.5f, 8, 6, 1.0f, engine::Vector3(1.25f, -0.75f, 3.0f));
  DigToolShape tool;
  const int64_t S = grid.blockSizeScaled;
  for (const Cut& c : RandomCuts(GetParam(), 120, 1.25f, -0.75f, grid.width, grid.height)) {
    const double before = grid.MaterialArea();
    Apply(grid, tool, c);
    const double after = grid.MaterialArea();
    if (c.type == ClipType::Sub) {
      EXPECT_LE(after, before + 1e-12);
    } else {
      EXPECT_GE(after, before - 1e-12);
    }
  }
  for (int x = 0; x < grid.resolutionX; ++x) {
    for (int y = 0; y < grid.resolutionY; ++y) {
      for (const Path& ring : grid.Block(x, y).polygons) {
        for (const IntPoint& p : ring) {
          ASSERT_TRUE(p.X >= x * S && p.X <= (x + 1) * S && p.Y >= y * S && p.Y <= (y + 1) * S)
              << "cell " << x << "," << y << " point " << p.X << "," << p.Y;
        }
      }
      if (x + 1 < grid.resolutionX) {
        EXPECT_EQ(BorderCover(grid.Block(x, y), true, (x + 1) * S),
                  BorderCover(grid.Block(x + 1, y), true, (x + 1) * S))
            << "vertical border right of " << x << "," << y;
      }
      if (y + 1 < grid.resolutionY) {
        EXPECT_EQ(BorderCover(grid.Block(x, y), false, (y + 1) * S),
                  BorderCover(grid.Block(x, y + 1), false, (y + 1) * S))
            << "horizontal border above " << x << "," << y;
      }
    }
  }
}

TEST_P(SeededCuts, RemainingAreaMatchesAnIndependentPolygonLibrary) {
  TrunkGrid grid = MakeGrid(0.5f, 10, 10, 1.0f, engine::Vector3(-2.0f, 0.5f, 0.0f));
  DigToolShape tool;
  Geos geos;
  const int64_t W = grid.resolutionX * grid.blockSizeScaled, H = grid.resolutionY * grid.blockSizeScaled;
  const Path outline = {{0, H}, {0, 0}, {W, 0}, {W, H}};
  GEOSGeometry* material = geos.Polygon(outline);
  for (const Cut& c : RandomCuts(GetParam() * 7919u, 150, -2.0f, 0.5f, grid.width, grid.height)) {
    const Path ring = Apply(grid, tool, c);
    if (ring.empty()) continue;
    GEOSGeometry* shape = geos.Polygon(ring);
    if (c.type == ClipType::Sub) {
      material = geos.Combine(material, shape, GEOSDifference_r);
    } else {
      shape = geos.Combine(shape, geos.Polygon(outline), GEOSIntersection_r);
      material = geos.Combine(material, shape, GEOSUnion_r);
    }
    ASSERT_NE(material, nullptr);
  }
  double expected = 0.0;
  GEOSArea_r(geos.h(), material, &expected);
  GEOSGeom_destroy_r(geos.h(), material);
  const double scale = static_cast<double>(VectorEx::float2int64) * VectorEx::float2int64;
  const double actual = grid.MaterialArea() * scale;
  EXPECT_NEAR(actual, expected, 1e-6 * static_cast<double>(W) * static_cast<double>(H))
      << "relative " << (actual - expected) / (static_cast<double>(W) * H);
}

// The triangles a wall mesh draws, each as its three corners (position,
// texture coordinate, normal) in winding order; triangles on a single vertex
// cover no pixel and are left out.
using Corner = std::tuple<float, float, float, float, float, float, float, float>;
using DrawnTriangle = std::array<Corner, 3>;
std::vector<DrawnTriangle> DrawnTriangles(const engine::Mesh& mesh) {
  std::vector<DrawnTriangle> out;
  const auto corner = [&](uint32_t i) {
    const auto& v = mesh.vertices.at(i);
    const auto& t = mesh.uv.at(i);
    const auto& n = mesh.normals.at(i);
    return Corner{v.x, v.y, v.z, t.x, t.y, n.x, n.y, n.z};
  };
  for (size_t k = 0; k + 2 < mesh.triangles.size(); k += 3) {
    const uint32_t a = mesh.triangles[k], b = mesh.triangles[k + 1], c = mesh.triangles[k + 2];
    if (a == b && b == c) continue;
    out.push_back({corner(a), corner(b), corner(c)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_P(SeededCuts, PatchedWallMeshDrawsWhatAFullJoinDraws) {
  TrunkGrid grid = MakeGrid(0.5f, 7, 9);
  DigToolShape tool;
  for (const Cut& c : RandomCuts(GetParam() + 1000u, 80, 0.0f, 0.0f, grid.width, grid.height)) {
    Apply(grid, tool, c);
    TrunkGrid joined = grid;
    joined.UpdateEdgeMesh();
    ASSERT_EQ(grid.edgeMesh.uv.size(), grid.edgeMesh.vertices.size());
    ASSERT_EQ(grid.edgeMesh.normals.size(), grid.edgeMesh.vertices.size());
    ASSERT_EQ(DrawnTriangles(grid.edgeMesh), DrawnTriangles(joined.edgeMesh));
  }
}

// Whether every element that differs between the two arrays, or is new in
// `after`, lies in one of the ranges; names the first one that does not.
template <class T>
std::string UncoveredChange(const std::vector<T>& before, const std::vector<T>& after,
                            const std::vector<engine::Mesh::Range>& ranges) {
  for (size_t i = 0; i < after.size(); ++i) {
    if (i < before.size() && before[i] == after[i]) continue;
    const bool covered = std::any_of(ranges.begin(), ranges.end(), [i](const engine::Mesh::Range& r) {
      return r.begin <= i && i < r.end;
    });
    if (!covered) return "element " + std::to_string(i) + " changed outside the ranges";
  }
  return "";
}

// Every cut names the ranges it rewrote: every changed or new element lies in
// them, and they hold no more than the slots of the cells under the cut (not
// everything after the first of them). The mesh carries the same ranges to
// its renderer.
TEST_P(SeededCuts, PatchedWallMeshNamesEveryRangeItRewrote) {
  TrunkGrid grid = MakeGrid(0.5f, 7, 9);
  DigToolShape tool;
  int partial = 0;
  for (const Cut& c : RandomCuts(GetParam() + 2000u, 80, 0.0f, 0.0f, grid.width, grid.height)) {
    const TrunkGrid before = grid;
    // A move too short to cut runs no cut at all.
    if (Apply(grid, tool, c).empty()) continue;
    const TrunkGrid::EdgeMeshChange& change = grid.lastEdgeMeshChange();
    if (!change.changed) {
      EXPECT_EQ(grid.edgeMesh.version(), before.edgeMesh.version());
      continue;
    }
    if (change.whole) continue;
    ++partial;
    const engine::Mesh& was = before.edgeMesh;
    const engine::Mesh& now = grid.edgeMesh;
    ASSERT_EQ(UncoveredChange(was.vertices, now.vertices, change.vertices), "");
    ASSERT_EQ(UncoveredChange(was.uv, now.uv, change.vertices), "");
    ASSERT_EQ(UncoveredChange(was.normals, now.normals, change.vertices), "");
    ASSERT_EQ(UncoveredChange(was.triangles, now.triangles, change.indices), "");
    for (uint32_t i : now.triangles) ASSERT_LT(i, now.vertices.size());

    // Bound: each cell under the cut rewrites at most a slot with its spare
    // room, plus its old triangles when it moved.
    const Vector2 to = c.capsule ? c.to : c.from, r(0.5f * c.diameter);
    ClipBounds bounds;
    bounds.lowerPoint = glm::min(c.from, to) - r;
    bounds.upperPoint = glm::max(c.from, to) + r;
    TrunkGrid::CellRange cells;
    ASSERT_TRUE(grid.FindCellRange(bounds, cells));
    size_t vertexBound = 0, indexBound = 0;
    for (int x = cells.x0; x <= cells.x1; ++x) {
      for (int y = cells.y0; y <= cells.y1; ++y) {
        const size_t v = grid.Block(x, y).subVertices.size();
        const size_t room = v + std::max<size_t>(16, v / 2);
        vertexBound += room;
        indexBound += 3 * room + before.Block(x, y).subTriangles.size();
      }
    }
    size_t vertices = 0, indices = 0;
    for (const auto& r : change.vertices) vertices += r.end - r.begin;
    for (const auto& r : change.indices) indices += r.end - r.begin;
    EXPECT_LE(vertices, vertexBound);
    EXPECT_LE(indices, indexBound);

    engine::Mesh::RangeList vertexRanges, indexRanges;
    ASSERT_TRUE(now.ChangedSince(was.version(), vertexRanges, indexRanges));
    if (change.vertices.size() <= engine::Mesh::kMaxRanges) {
      ASSERT_EQ(vertexRanges.size, change.vertices.size());
      for (size_t k = 0; k < vertexRanges.size; ++k) {
        EXPECT_EQ(vertexRanges.items[k].begin, change.vertices[k].begin);
        EXPECT_EQ(vertexRanges.items[k].end, change.vertices[k].end);
      }
    }
  }
  EXPECT_GT(partial, 40) << "most cuts patch the mesh in place";

  // A cut whose cells the shape rejects rewrites nothing.
  tool.touchPhase = TouchPhase::Stationary;
  grid.ExecuteClip(tool, ClipType::Sub);
  EXPECT_FALSE(grid.lastEdgeMeshChange().changed);
}

// Many cuts in few cells keep moving them; packing the mesh again keeps the
// abandoned room bounded by the live walls.
TEST(PatchedWallMesh, AbandonedRoomStaysBounded) {
  TrunkGrid grid = MakeGrid(0.5f, 4, 4);
  DigToolShape tool;
  tool.diameter = 0.3f;
  for (int i = 0; i < 300; ++i) {
    const float a = 0.37f * static_cast<float>(i);
    CutCircle(grid, tool, engine::Vector2(1.0f + 0.8f * std::cos(a), 1.0f + 0.8f * std::sin(a)), ClipType::Sub);
    size_t live = 0;
    for (const auto& b : grid.blocks) live += b.subVertices.size();
    // Live walls, their spare room, and at most as much again abandoned.
    ASSERT_LE(grid.edgeMesh.vertices.size(), 2 * (live + live / 2 + 16 * grid.blocks.size())) << "cut " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededCuts, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));
