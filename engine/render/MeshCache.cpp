/*
 * Keeps one GPU copy per mesh address, synced on each Get and stamped with the frame counter that
 * NextFrame advances and EvictUnused measures idle time against.
 */
#include "engine/render/MeshCache.h"

#include "engine/render/GraphicsContext.h"

namespace engine {

GpuMesh* MeshCache::Get(const Mesh& mesh) {
  if (!GraphicsContext::Current()) return nullptr;
  Entry& e = entries_[&mesh];
  if (!e.gpu) e.gpu = std::make_unique<GpuMesh>();
  e.lastUsed = frame_;
  e.gpu->Sync(mesh);
  return e.gpu.get();
}

void MeshCache::EvictUnused(int maxIdleFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > static_cast<uint64_t>(maxIdleFrames)) {
      // Carries the evicted entry's uploads over, so that eviction does not make uploadCount() go
      // down.
      droppedUploads_ += it->second.gpu ? it->second.gpu->uploadCount() : 0;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

uint64_t MeshCache::uploadCount() const {
  uint64_t n = droppedUploads_;
  for (const auto& [mesh, e] : entries_) n += e.gpu ? e.gpu->uploadCount() : 0;
  return n;
}

}  // namespace engine
