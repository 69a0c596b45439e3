// Cost of one cut: where the time goes, how it grows with earlier cuts, and
// what the grid of cells saves against one polygon set for the whole trunk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "digging/DigToolShape.h"
#include "digging/TrunkGrid.h"

using engine::Vector2;

namespace {

TrunkGrid MakeGrid(int resolution) {
  TrunkGrid grid;
  grid.blockSize = 0.5f;
  grid.resolutionX = resolution;
  grid.resolutionY = resolution;
  grid.depth = 1.0f;
  grid.Initialize();
  return grid;
}

// The leader's tool after each cut along a winding path: passes up the trunk
// between xMin and xMax, each pass shifted, one cut per 0.15 units of travel.
std::vector<DigToolShape> WindingCuts(int count, float xMin, float xMax, float height, uint32_t seed) {
  std::vector<DigToolShape> cuts;
  DigToolShape tool;
  tool.diameter = 1.2f;
  const float mid = 0.5f * (xMin + xMax), swing = 0.5f * (xMax - xMin);
  float phase = static_cast<float>(seed);
  int pass = 0;
  float y = -0.3f;
  tool.previousTouchPoint = Vector2(mid + swing * std::sin(phase), y);
  while (static_cast<int>(cuts.size()) < count) {
    y += 0.12f;
    if (y > height + 0.3f) {
      y = -0.3f;
      ++pass;
      phase = static_cast<float>(seed) + 1.7f * static_cast<float>(pass);
      tool.previousTouchPoint = Vector2(mid + swing * std::sin(y * 1.3f + phase), y);
      continue;
    }
    const Vector2 p(mid + swing * std::sin(y * 1.3f + phase), y);
    tool.FollowTo(p, [&](const IClip& c) { cuts.push_back(static_cast<const DigToolShape&>(c)); });
  }
  return cuts;
}

// Separate vertical tunnels: pass k runs up x = x0 + k * spacing from yMin to
// yMax with a small sway, so material walls stay between the tunnels and the
// wall mesh grows with every pass.
std::vector<DigToolShape> TunnelCuts(int count, float x0, float spacing, float yMin, float yMax,
                                     float diameter) {
  std::vector<DigToolShape> cuts;
  DigToolShape tool;
  tool.diameter = diameter;
  for (int pass = 0; static_cast<int>(cuts.size()) < count; ++pass) {
    const float x = x0 + spacing * static_cast<float>(pass);
    tool.previousTouchPoint = Vector2(x, yMin);
    for (float y = yMin + 0.12f; y <= yMax && static_cast<int>(cuts.size()) < count; y += 0.12f) {
      const Vector2 p(x + 0.15f * std::sin(y * 2.1f + static_cast<float>(pass)), y);
      tool.FollowTo(p, [&](const IClip& c) { cuts.push_back(static_cast<const DigToolShape&>(c)); });
    }
  }
  return cuts;
}

// Only the polygon work of ExecuteClip: same cells, same Clipper calls, no walls.
void ClipperOnly(TrunkGrid& grid, const IClip& clip, ClipType type, ClipperLib::Path& ring) {
  TrunkGrid::CellRange range;
  if (!grid.FindCellRange(clip.GetBounds(), range)) return;
  grid.BuildLocalRing(clip, ring);
  for (int x = range.x0; x <= range.x1; ++x) {
    for (int y = range.y0; y <= range.y1; ++y) {
      if (!clip.CheckBlockOverlapping(grid.CellCentre(x, y), grid.blockSize)) continue;
      grid.Block(x, y).polygons = grid.ClipCell(x, y, ring, type);
    }
  }
}

void SetPerCut(benchmark::State& state, int64_t cutsPerIteration) {
  state.counters["per_cut"] = benchmark::Counter(
      static_cast<double>(cutsPerIteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// --- 1. Where the time of one cut goes (10 x 10 trunk) ----------------------

const std::vector<DigToolShape>& PathCuts() {
  static const std::vector<DigToolShape> cuts = WindingCuts(200, 0.8f, 4.2f, 5.0f, 1);
  return cuts;
}

void BM_Cut_Full(benchmark::State& state) {
  const auto& cuts = PathCuts();
  const TrunkGrid fresh = MakeGrid(10);
  TrunkGrid grid = fresh;
  for (auto _ : state) {
    state.PauseTiming();
    grid = fresh;  // copy-assignment keeps capacities, as a trunk in play does
    state.ResumeTiming();
    for (const auto& cut : cuts) grid.ExecuteClip(cut, ClipType::Sub);
    benchmark::DoNotOptimize(grid.edgeMesh.vertices.data());
  }
  SetPerCut(state, static_cast<int64_t>(cuts.size()));
}

void BM_Cut_ClipperOnly(benchmark::State& state) {
  const auto& cuts = PathCuts();
  const TrunkGrid fresh = MakeGrid(10);
  ClipperLib::Path ring;
  TrunkGrid grid = fresh;
  for (auto _ : state) {
    state.PauseTiming();
    grid = fresh;  // copy-assignment keeps capacities, as a trunk in play does
    state.ResumeTiming();
    for (const auto& cut : cuts) ClipperOnly(grid, cut, ClipType::Sub, ring);
    benchmark::DoNotOptimize(grid.blocks.data());
  }
  SetPerCut(state, static_cast<int64_t>(cuts.size()));
}

// The CPU side of painting: the brush mesh build. The mask draw itself is GPU
// work and is left to the render benchmarks.
void BM_Cut_BrushBuild(benchmark::State& state) {
  const auto& cuts = PathCuts();
  DigToolShape tool;
  for (auto _ : state) {
    for (const auto& cut : cuts) tool.Build(cut.previousTouchPoint, cut.currentTouchPoint);
    benchmark::DoNotOptimize(tool.mesh.triangles.data());
  }
  SetPerCut(state, static_cast<int64_t>(cuts.size()));
}

// --- 2. Growth: a cut into untouched material after N earlier cuts ----------

constexpr int kLarge = 40;  // 20 x 20 world units

struct Grown {
  TrunkGrid grid;
  std::vector<DigToolShape> probes;
};

// Earlier cuts: tunnels in one band of rows. Probes: short capsules into the
// untouched band, either below the tunnels (every dug cell comes after them in
// the wall mesh: the worst case for patching) or above them (nothing dug after).
Grown GrowTrunk(int earlierCuts, bool wholeJoin, bool probesBelow) {
  Grown g{MakeGrid(kLarge), {}};
  g.grid.joinWholeEdgeMeshEachCut = wholeJoin;
  const float dugMin = probesBelow ? 8.0f : 0.0f, dugMax = dugMin + 12.0f;
  for (const auto& cut : TunnelCuts(earlierCuts, 0.6f, 0.9f, dugMin, dugMax, 0.6f)) {
    g.grid.ExecuteClip(cut, ClipType::Sub);
  }
  const float probeY = probesBelow ? 2.0f : 15.0f;
  for (int i = 0; i < 8; ++i) {
    DigToolShape probe;
    const Vector2 from(1.5f + 2.3f * static_cast<float>(i), probeY + 0.4f * static_cast<float>(i % 3));
    probe.previousTouchPoint = from;
    probe.FollowTo(from + Vector2(0.1f, 0.1f), [](const IClip&) {});
    g.probes.push_back(probe);
  }
  return g;
}

// Larger than the caches: writing it leaves every cut starting equally cold,
// as in play, where a frame's other work runs between two cuts. Without it
// the copy that resets the trunk leaves more or less of the trunk in cache
// depending on its size, which is the harness, not the cut.
void EvictCaches() {
  static std::vector<uint64_t> scratch(32u << 20 >> 3);
  static uint64_t round = 0;
  ++round;
  for (uint64_t& x : scratch) x += round;
  benchmark::DoNotOptimize(scratch.data());
}

void RunGrowth(benchmark::State& state, bool wholeJoin, bool coldCache = false) {
  const Grown grown = GrowTrunk(static_cast<int>(state.range(0)), wholeJoin, state.range(1) == 0);
  TrunkGrid grid = grown.grid;
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    grid = grown.grid;
    const DigToolShape& probe = grown.probes[next++ % grown.probes.size()];
    if (coldCache) EvictCaches();
    state.ResumeTiming();
    grid.ExecuteClip(probe, ClipType::Sub);
    benchmark::DoNotOptimize(grid.edgeMesh.triangles.data());
  }
  state.counters["wall_vertices"] = static_cast<double>(grown.grid.edgeMesh.vertices.size());
  // Probes whose cut packs the whole wall mesh again (a one-off in play).
  int packing = 0;
  for (const DigToolShape& probe : grown.probes) {
    TrunkGrid copy = grown.grid;
    copy.ExecuteClip(probe, ClipType::Sub);
    const auto& change = copy.lastEdgeMeshChange();
    if (!wholeJoin && change.changed && change.whole) ++packing;
  }
  state.counters["packing_probes"] = packing;
  SetPerCut(state, 1);
}

void BM_Growth_PatchedJoin(benchmark::State& state) { RunGrowth(state, false); }
void BM_Growth_WholeJoin(benchmark::State& state) { RunGrowth(state, true); }
void BM_Growth_PatchedJoinColdCache(benchmark::State& state) { RunGrowth(state, false, true); }

// --- 3. Grid against one polygon set for the whole trunk --------------------

constexpr int kBefore = 490, kMeasured = 10;

const std::vector<DigToolShape>& LongSequence() {
  static const std::vector<DigToolShape> cuts = TunnelCuts(kBefore + kMeasured, 0.6f, 0.9f, 0.0f, 19.0f, 0.6f);
  return cuts;
}

void BM_AtCut500_Grid(benchmark::State& state) {
  const auto& cuts = LongSequence();
  TrunkGrid before = MakeGrid(kLarge);
  for (int i = 0; i < kBefore; ++i) before.ExecuteClip(cuts[static_cast<size_t>(i)], ClipType::Sub);
  TrunkGrid grid = before;
  for (auto _ : state) {
    state.PauseTiming();
    grid = before;
    state.ResumeTiming();
    for (int i = kBefore; i < kBefore + kMeasured; ++i) grid.ExecuteClip(cuts[static_cast<size_t>(i)], ClipType::Sub);
    benchmark::DoNotOptimize(grid.edgeMesh.vertices.data());
  }
  SetPerCut(state, kMeasured);
}

void BM_AtCut500_GridClipperOnly(benchmark::State& state) {
  const auto& cuts = LongSequence();
  TrunkGrid before = MakeGrid(kLarge);
  ClipperLib::Path ring;
  for (int i = 0; i < kBefore; ++i) ClipperOnly(before, cuts[static_cast<size_t>(i)], ClipType::Sub, ring);
  TrunkGrid grid = before;
  for (auto _ : state) {
    state.PauseTiming();
    grid = before;
    state.ResumeTiming();
    for (int i = kBefore; i < kBefore + kMeasured; ++i) {
      ClipperOnly(grid, cuts[static_cast<size_t>(i)], ClipType::Sub, ring);
    }
    benchmark::DoNotOptimize(grid.blocks.data());
  }
  SetPerCut(state, kMeasured);
}

// The whole trunk as one polygon set: every cut clips all of it.
void WholeCut(ClipperLib::Paths& material, const DigToolShape& cut) {
  ClipperLib::Paths result;
  ClipperLib::Clipper clipper;
  clipper.AddPaths(material, ClipperLib::ptSubject, true);
  clipper.AddPath(cut.vertices, ClipperLib::ptClip, true);
  clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  material = std::move(result);
}

void BM_AtCut500_WholeBlock(benchmark::State& state) {
  const auto& cuts = LongSequence();
  const int64_t side = kLarge * 50000;
  ClipperLib::Paths before = {{{0, side}, {0, 0}, {side, 0}, {side, side}}};
  for (int i = 0; i < kBefore; ++i) WholeCut(before, cuts[static_cast<size_t>(i)]);
  size_t points = 0;
  for (const auto& ring : before) points += ring.size();
  ClipperLib::Paths material = before;
  for (auto _ : state) {
    state.PauseTiming();
    material = before;
    state.ResumeTiming();
    for (int i = kBefore; i < kBefore + kMeasured; ++i) WholeCut(material, cuts[static_cast<size_t>(i)]);
    benchmark::DoNotOptimize(material.data());
  }
  state.counters["ring_points"] = static_cast<double>(points);
  SetPerCut(state, kMeasured);
}

}  // namespace

BENCHMARK(BM_Cut_Full)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cut_ClipperOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cut_BrushBuild)->Unit(benchmark::kMicrosecond);
// Args: earlier cuts, probes below (0) or above (1) the dug band.
BENCHMARK(BM_Growth_PatchedJoin)->ArgsProduct({{1, 100, 1000, 2000}, {0, 1}})->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Growth_WholeJoin)->ArgsProduct({{1, 100, 1000, 2000}, {0, 1}})->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Growth_PatchedJoinColdCache)->ArgsProduct({{1, 100, 1000, 2000}, {0, 1}})->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtCut500_Grid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtCut500_GridClipperOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtCut500_WholeBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
