#pragma once
// CPU side of a triangle mesh. The renderer uploads it when `version()` moved
// since its last upload; game code only edits the arrays and calls Touch().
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
  void Touch() { version_ = NextVersion(); }
  uint64_t version() const { return version_; }

 private:
  static uint64_t NextVersion() {
    static uint64_t counter = 0;
    return ++counter;
  }
  uint64_t version_ = NextVersion();
};

}  // namespace engine
