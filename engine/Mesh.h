#pragma once
// CPU side of a triangle mesh. The renderer uploads it when `version()` moved
// since its last upload; game code only edits the arrays and calls Touch().
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;
  std::vector<Vector3> normals;
  std::vector<uint32_t> triangles;  // 32-bit indices, three per triangle
  // Hint for the renderer: this mesh changes often (dynamic buffer usage).
  bool frequentUpdates = false;

  void Clear() {
    vertices.clear();
    uv.clear();
    normals.clear();
    triangles.clear();
    Touch();
  }
  // Area-weighted vertex normals from the triangles.
  void RecalculateNormals();
  // Marks the arrays changed; renderers re-upload on the next draw. Versions
  // come from one process-wide counter, so a new mesh at a freed mesh's
  // address never looks unchanged to a cache keyed by address.
  void Touch() {
    version_ = NextVersion();
    if (history_.kept) history_.kept->count = 0;
  }
  // Elements [begin, end) of the vertex arrays or of `triangles`; an end of
  // kToEnd reaches to the end of the array, whatever its size.
  struct Range {
    uint32_t begin = 0, end = 0;
  };
  static constexpr uint32_t kToEnd = UINT32_MAX;
  // Ranges one change keeps of each kind; more are merged across their
  // smallest gaps (uploading a little unchanged data beats losing track).
  static constexpr size_t kMaxRanges = 16;
  static constexpr int kChangeHistory = 8;
  // Ranges of all kept changes together, for a renderer catching up. A full
  // list merges what it has to make room: it never drops a range.
  struct RangeList {
    std::array<Range, kMaxRanges * kChangeHistory> items{};
    size_t size = 0;
    void Add(Range r) {
      if (r.begin >= r.end) return;
      if (size == items.size()) Normalize(kToEnd, items.size() / 2);
      items[size++] = r;
    }
    void Normalize(size_t limit, size_t most) { size = NormalizeRanges(items.data(), size, limit, most); }
  };
  // Cuts the ranges to [0, limit), sorts them, joins overlapping or touching
  // ones and drops empty ones, then merges across the smallest gaps until at
  // most `most` are left; returns how many are left at the front.
  static size_t NormalizeRanges(Range* ranges, size_t count, size_t limit, size_t most);
  // Marks only these ranges changed: every element outside them is as it
  // was (a dug wall rewrites a few cells), so a renderer that holds the
  // previous state uploads just these.
  void TouchRanges(const Range* vertexRanges, size_t vertexCount, const Range* indexRanges, size_t indexCount);
  // Marks the arrays changed from these offsets to their ends.
  void TouchFrom(size_t firstVertex, size_t firstIndex) {
    const Range v{static_cast<uint32_t>(firstVertex), kToEnd}, i{static_cast<uint32_t>(firstIndex), kToEnd};
    TouchRanges(&v, 1, &i, 1);
  }
  // Adds to the lists what changed since the state of `version` (ends may
  // be kToEnd); false when that is not known (a whole Touch since, or too
  // long ago).
  bool ChangedSince(uint64_t version, RangeList& vertexRanges, RangeList& indexRanges) const;
  uint64_t version() const { return version_; }

 private:
  struct Change {
    uint64_t previous = 0;
    std::array<Range, kMaxRanges> vertices{}, indices{};
    uint8_t vertexCount = 0, indexCount = 0;
  };
  // The last few TouchRanges calls, newest at `head`: each names the version
  // it changed and where.
  struct History {
    std::array<Change, kChangeHistory> changes{};
    int head = 0, count = 0;
  };
  // Made on the first TouchRanges, so the many meshes only ever touched
  // whole stay small; copies of the mesh copy it.
  struct KeptHistory {
    std::unique_ptr<History> kept;
    KeptHistory() = default;
    KeptHistory(const KeptHistory& o) : kept(o.kept ? std::make_unique<History>(*o.kept) : nullptr) {}
    KeptHistory& operator=(const KeptHistory& o) {
      if (!o.kept) kept.reset();
      else if (kept) *kept = *o.kept;  // a copy over a copy reuses its room
      else kept = std::make_unique<History>(*o.kept);
      return *this;
    }
    KeptHistory(KeptHistory&&) noexcept = default;
    KeptHistory& operator=(KeptHistory&&) noexcept = default;
  };
  KeptHistory history_;

  static uint64_t NextVersion() {
    static uint64_t counter = 0;
    return ++counter;
  }
  uint64_t version_ = NextVersion();
};

}  // namespace engine
