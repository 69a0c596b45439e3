/*
 * Sorts the added boxes into a flat grid over x and z for Query to read. Cell contents lie back to
 * back in cellItems_, with cellStart_ marking where each cell begins, while boxes unfit for the
 * grid go to big_. Query relies on the arrays left here, so after Clear or Add, Build must run
 * again first.
 */
#include "engine/ContactGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
// A box over more cells than this is cheaper tested by every query than
// written into all of them (the ground, a long rail).
constexpr std::uint32_t kMaxCellsPerItem = 64;
}  // namespace

void ContactGrid::Build(float cell) {
  big_.clear();
  cellStart_.clear();
  cellItems_.clear();
  // Query raises stamp_ before marking, so zero means not met yet.
  seen_.assign(items_.size(), 0);
  stamp_ = 0;
  nx_ = nz_ = 0;
  const float inf = std::numeric_limits<float>::infinity();
  bounds_ = {Vector3(std::numeric_limits<float>::max()), Vector3(-std::numeric_limits<float>::max())};
  for (const Item& it : items_) {
    // Touches counts a NaN bound as overlapping, so such a box can match any query. Infinite
    // bounds keep Query's early exit from skipping it.
    if (glm::any(glm::isnan(it.min)) || glm::any(glm::isnan(it.max))) {
      bounds_ = {Vector3(-inf), Vector3(inf)};
      break;
    }
    bounds_.min = glm::min(bounds_.min, it.min);
    bounds_.max = glm::max(bounds_.max, it.max);
  }
  float loX = std::numeric_limits<float>::max(), hiX = -loX, loZ = loX, hiZ = -loX;
  for (const Item& it : items_) {
    if (!Finite(it.min, it.max)) continue;
    loX = std::min(loX, it.min.x);
    hiX = std::max(hiX, it.max.x);
    loZ = std::min(loZ, it.min.z);
    hiZ = std::max(hiZ, it.max.z);
  }
  // With no finite box, or no items at all, the limits stay inverted. cellStart_ stays empty and
  // Query stops after big_.
  if (loX > hiX) {
    for (size_t i = 0; i < items_.size(); ++i) big_.push_back(static_cast<std::uint32_t>(i));
    return;
  }
  // Enough cells to spread the items, never so many that clearing them
  // costs more than the items do.
  const double width = static_cast<double>(hiX) - loX, depth = static_cast<double>(hiZ) - loZ;
  // Doubling the cell size keeps the grid under this cap. Ten items over 100 by 100 units with
  // cell 1 allow 104 cells: sizes 1, 2, 4 and 8 give too many, and 16 gives 7 * 7 = 49.
  const double cap = 4.0 * static_cast<double>(items_.size()) + 64;
  double size = std::max(static_cast<double>(cell), 1e-3);
  while ((std::floor(width / size) + 1) * (std::floor(depth / size) + 1) > cap) size *= 2;
  nx_ = static_cast<int>(std::floor(width / size)) + 1;
  nz_ = static_cast<int>(std::floor(depth / size)) + 1;
  originX_ = loX;
  originZ_ = loZ;
  invX_ = invZ_ = static_cast<float>(1.0 / size);

  const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
  cellStart_.assign(cells + 1, 0);
  itemCells_.resize(items_.size() * 4);
  for (size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    std::uint32_t* r = &itemCells_[i * 4];
    if (!Finite(it.min, it.max)) {
      big_.push_back(static_cast<std::uint32_t>(i));
      r[0] = 1, r[1] = 0;  // an empty range: in no cell
      continue;
    }
    r[0] = static_cast<std::uint32_t>(Cell(it.min.x, originX_, invX_, nx_));
    r[1] = static_cast<std::uint32_t>(Cell(it.max.x, originX_, invX_, nx_));
    r[2] = static_cast<std::uint32_t>(Cell(it.min.z, originZ_, invZ_, nz_));
    r[3] = static_cast<std::uint32_t>(Cell(it.max.z, originZ_, invZ_, nz_));
    if ((r[1] - r[0] + 1) * (r[3] - r[2] + 1) > kMaxCellsPerItem) {
      big_.push_back(static_cast<std::uint32_t>(i));
      r[0] = 1, r[1] = 0;
      continue;
    }
    // Counts go one place to the right, so the running sum below turns them into start positions.
    for (std::uint32_t z = r[2]; z <= r[3]; ++z)
      for (std::uint32_t x = r[0]; x <= r[1]; ++x) ++cellStart_[z * static_cast<std::uint32_t>(nx_) + x + 1];
  }
  for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.resize(cellStart_[cells]);
  // Filled from each cell's start; cellStart_ is shifted back after.
  for (size_t i = 0; i < items_.size(); ++i) {
    const std::uint32_t* r = &itemCells_[i * 4];
    if (r[0] > r[1]) continue;
    // Filling moves each start to its cell's end, which is the next cell's start, so shifting by
    // one restores them. For cells holding 2 and 1 items, the starts 0, 2, 3 become 2, 3, 3 and
    // then 0, 2, 3 again.
    for (std::uint32_t z = r[2]; z <= r[3]; ++z)
      for (std::uint32_t x = r[0]; x <= r[1]; ++x) cellItems_[cellStart_[z * static_cast<std::uint32_t>(nx_) + x]++] = static_cast<std::uint32_t>(i);
  }
  for (size_t c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
}

}  // namespace engine
