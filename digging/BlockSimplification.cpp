/*
 * Thins a cell's ring and splits its outline into open runs that leave out segments lying on the
 * cell border. Execute first lets RamerDouglasPeucker mark points to drop, then gives each kept
 * point a border mask and walks the ring comparing neighbouring masks. Coordinates stay integer
 * until points enter a run.
 */
#include "digging/BlockSimplification.h"

#include "digging/VectorEx.h"

using ClipperLib::IntPoint;
using ClipperLib::Path;
using engine::Vector2;

// Evaluates to 0, which makes Execute skip the thinning pass and keep every point; a value of 1 or
// more turns it on.
int64_t BlockSimplification::epsilon = static_cast<int64_t>(VectorEx::float2int64 * 0.0f);

// A corner lies on two lines and gets both bits: lower x with lower y gives 1 | 4 = 5. The
// comparison is exact, without epsilon.
int BlockSimplification::GetMask(const IntPoint& p, const CellBounds& cell) {
  int mask = 0;
  if (p.X == cell.lower.X) mask |= 1;
  if (p.X == cell.upper.X) mask |= 2;
  if (p.Y == cell.lower.Y) mask |= 4;
  if (p.Y == cell.upper.Y) mask |= 8;
  return mask;
}

bool BlockSimplification::PointNotLieOnEdges(const IntPoint& p, const CellBounds& cell) {
  if (!(p.X - cell.lower.X > epsilon)) return false;
  if (!(p.Y - cell.lower.Y > epsilon)) return false;
  if (!(cell.upper.X - p.X > epsilon)) return false;
  return cell.upper.Y - p.Y > epsilon;
}

void BlockSimplification::RamerDouglasPeucker(const Path& inPolygon, const CellBounds& cell, std::vector<int>& mask,
                                              int a, int b, int& removeCount) {
  if (b - a < 2) return;
  const VectorEx::Line line(inPolygon[a], inPolygon[b]);
  float dmax = 0.0f;
  int k = 0;
  for (int i = a + 1; i < b; ++i) {
    const float d = line.GetDistance(inPolygon[i]);
    if (d > dmax) {
      dmax = d;
      k = i;
    }
  }
  // The farthest point k is kept and ends both halves, so neither recursive call can mark it.
  if (dmax > static_cast<float>(epsilon)) {
    RamerDouglasPeucker(inPolygon, cell, mask, a, k, removeCount);
    RamerDouglasPeucker(inPolygon, cell, mask, k, b, removeCount);
    return;
  }
  for (int i = a + 1; i < b; ++i) {
    // Points on or within epsilon of the border survive even when collinear.
    if (PointNotLieOnEdges(inPolygon[i], cell)) {
      mask[i] = 1;
      ++removeCount;
    }
  }
}

Path BlockSimplification::Execute(const Path& inPolygon, const CellBounds& cell,
                                   std::vector<std::vector<Vector2>>& outEdges) {
  const int n = static_cast<int>(inPolygon.size());
  if (n < 2) return {};

  std::vector<int> mask(n, 0);
  int removeCount = 0;
  if (epsilon >= 1) RamerDouglasPeucker(inPolygon, cell, mask, 0, n - 1, removeCount);

  Path kept;
  std::vector<int> masks;
  kept.reserve(n - removeCount);
  masks.reserve(n - removeCount);
  for (int i = 0; i < n; ++i) {
    if (mask[i] == 1) continue;
    kept.push_back(inPolygon[i]);
    masks.push_back(GetMask(inPolygon[i], cell));
  }

  std::vector<Vector2> run;
  // A segment whose two ends share a border line lies along that border:
  // close the run there instead of emitting it.
  auto breakRun = [&]() {
    if (run.size() >= 2) outEdges.push_back(std::move(run));
    run.clear();
  };
  const int m = static_cast<int>(kept.size());
  for (int i = 0; i < m; ++i) {
    // At i = 0 this looks at the last point, but the run is still empty, so nothing is emitted. A
    // full square has corner masks 5, 6, 10 and 9; each neighbouring pair shares a bit, so it
    // yields no runs.
    if (masks[i] & masks[(i + m - 1) % m]) breakRun();
    run.push_back(VectorEx::ToVector2f(kept[i]));
  }
  // Handles the closing segment from the last point to the first. The end points of the ring are
  // never marked, so kept has at least two entries here.
  if (masks[0] & masks[m - 1]) breakRun();
  run.push_back(VectorEx::ToVector2f(kept[0]));
  if (run.size() >= 2) outEdges.push_back(std::move(run));
  return kept;
}
