#pragma once
// Which boxes may overlap, without testing every pair: the boxes go into a
// uniform grid over the ground plane (x and z; a runway is long and flat),
// and a query looks only at the cells its own box covers. A box too big for
// a handful of cells, or with bounds that are not finite, is looked at by
// every query instead of filling the grid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Math.h"

namespace engine {

class ContactGrid {
 public:
  void Clear() { items_.clear(); }
  // Adds a box; items are numbered in the order they are added.
  size_t Add(const Vector3& min, const Vector3& max) {
    items_.push_back({min, max});
    return items_.size() - 1;
  }
  size_t size() const { return items_.size(); }
  // Sorts the items into cells about `cell` units wide (wider when the items
  // spread so far that the grid would grow too large).
  void Build(float cell);
  // Calls f(item) once for every item whose box overlaps [min, max] on all
  // three axes, touching included; the order is that of the cells.
  template <class F>
  void Query(const Vector3& min, const Vector3& max, F&& f) {
    // Most queries of a crowd fall beside everything the grid holds.
    if (!Touches(bounds_, min, max)) return;
    for (std::uint32_t i : big_)
      if (Touches(items_[i], min, max)) f(static_cast<size_t>(i));
    if (cellStart_.empty()) return;
    int x0 = 0, x1 = nx_ - 1, z0 = 0, z1 = nz_ - 1;
    if (Finite(min, max)) {
      x0 = Cell(min.x, originX_, invX_, nx_);
      x1 = Cell(max.x, originX_, invX_, nx_);
      z0 = Cell(min.z, originZ_, invZ_, nz_);
      z1 = Cell(max.z, originZ_, invZ_, nz_);
    }
    // One cell holds each item once: nothing to mark as met (most crowd
    // members fit in one).
    const bool marking = x0 != x1 || z0 != z1;
    // A grid kept for long may see the stamp come round.
    if (marking && ++stamp_ == 0) {
      std::fill(seen_.begin(), seen_.end(), 0);
      stamp_ = 1;
    }
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const size_t cell = static_cast<size_t>(z) * static_cast<size_t>(nx_) + static_cast<size_t>(x);
        for (std::uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) {
          const std::uint32_t i = cellItems_[k];
          // An item covering several cells is met in each of them.
          if (marking) {
            if (seen_[i] == stamp_) continue;
            seen_[i] = stamp_;
          }
          if (Touches(items_[i], min, max)) f(static_cast<size_t>(i));
        }
      }
  }

 private:
  struct Item {
    Vector3 min, max;
  };
  static bool Touches(const Item& a, const Vector3& min, const Vector3& max) {
    return !(a.min.x > max.x || min.x > a.max.x || a.min.y > max.y || min.y > a.max.y || a.min.z > max.z || min.z > a.max.z);
  }
  static bool Finite(const Vector3& min, const Vector3& max) {
    return std::isfinite(min.x) && std::isfinite(min.z) && std::isfinite(max.x) && std::isfinite(max.z);
  }
  // The cell of coordinate v, clamped into the grid: a box beyond the edge
  // shares the edge cells, which only costs a test.
  static int Cell(float v, float origin, float inv, int n) {
    const float f = (v - origin) * inv;
    if (!(f > 0)) return 0;
    if (f >= static_cast<float>(n - 1)) return n - 1;
    return static_cast<int>(f);
  }

  std::vector<Item> items_;
  // Around every item, or everywhere when an item's bounds are not numbers.
  Item bounds_{Vector3(std::numeric_limits<float>::max()), Vector3(-std::numeric_limits<float>::max())};
  std::vector<std::uint32_t> big_;
  std::vector<std::uint32_t> cellStart_;  // per cell, where its items start in cellItems_; one more at the end
  std::vector<std::uint32_t> cellItems_;
  std::vector<std::uint32_t> itemCells_;  // per item, the first and last cell in x and z, while building
  std::vector<std::uint32_t> seen_;       // per item, the query that met it last
  std::uint32_t stamp_ = 0;
  int nx_ = 0, nz_ = 0;
  float originX_ = 0, originZ_ = 0, invX_ = 1, invZ_ = 1;
};

}  // namespace engine
