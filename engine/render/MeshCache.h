#pragma once
// GPU copies of CPU meshes, keyed by the mesh's address. Owners of a mesh
// that goes away call Forget(); entries not drawn for a while are dropped by
// EvictUnused() anyway, so a forgotten Forget() costs memory, not correctness
// (GpuMesh also re-checks the version and sizes).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/GpuMesh.h"

namespace engine {

class MeshCache {
 public:
  // The synced GPU mesh, or null without a context.
  GpuMesh* Get(const Mesh& mesh);
  void Forget(const Mesh* mesh) { entries_.erase(mesh); }
  // Drops entries unused for more than `maxIdleFrames` frames.
  void EvictUnused(int maxIdleFrames);
  void NextFrame() { ++frame_; }
  size_t size() const { return entries_.size(); }
  uint64_t uploadCount() const;
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::unique_ptr<GpuMesh> gpu;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<const Mesh*, Entry> entries_;
  uint64_t frame_ = 0;
  uint64_t droppedUploads_ = 0;
};

}  // namespace engine
