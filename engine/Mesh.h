#pragma once
// CPU side of a triangle mesh. The renderer uploads it when `version()` moved
// since its last upload; game code only edits the arrays and calls Touch().
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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
    changeCount_ = 0;
  }
  // Marks the arrays changed from these offsets on only: everything before
  // them is as it was (a dug wall rewrites a few cells), so a renderer that
  // holds the previous state uploads just the rest.
  void TouchFrom(size_t firstVertex, size_t firstIndex) {
    const uint64_t previous = version_;
    version_ = NextVersion();
    changeHead_ = (changeHead_ + 1) % kChangeHistory;
    changes_[static_cast<size_t>(changeHead_)] = {previous, firstVertex, firstIndex};
    if (changeCount_ < kChangeHistory) ++changeCount_;
  }
  // The offsets before which nothing changed since the state of `version`;
  // false when that is not known (a whole Touch since, or too long ago).
  bool UnchangedBefore(uint64_t version, size_t& firstVertex, size_t& firstIndex) const {
    firstVertex = vertices.size();
    firstIndex = triangles.size();
    if (version == version_) return true;
    for (int i = 0, at = changeHead_; i < changeCount_; ++i, at = (at + kChangeHistory - 1) % kChangeHistory) {
      const Change& c = changes_[static_cast<size_t>(at)];
      firstVertex = std::min(firstVertex, c.firstVertex);
      firstIndex = std::min(firstIndex, c.firstIndex);
      if (c.previous == version) return true;
    }
    return false;
  }
  uint64_t version() const { return version_; }

 private:
  // The last few TouchFrom calls, newest at changeHead_: each names the
  // version it changed and from where.
  struct Change {
    uint64_t previous = 0;
    size_t firstVertex = 0, firstIndex = 0;
  };
  static constexpr int kChangeHistory = 8;
  std::array<Change, kChangeHistory> changes_{};
  int changeHead_ = 0, changeCount_ = 0;

  static uint64_t NextVersion() {
    static uint64_t counter = 0;
    return ++counter;
  }
  uint64_t version_ = NextVersion();
};

}  // namespace engine
