#pragma once
// Device buffers of one engine::Mesh: interleaved position/uv/normal and
// 32-bit indices. Sync() re-uploads only when the mesh's version moved, and
// of an often-changed mesh (frequentUpdates) only the ranges it was touched
// in, into the buffers it already has.
#include <cstdint>
#include <vector>

#include "engine/Mesh.h"
#include "engine/render/VertexArray.h"

namespace engine {

// Vertex attribute locations every shader uses (layout(location = N)).
enum VertexAttribute : uint32_t {
  kAttribPosition = 0,
  kAttribUV = 1,
  kAttribNormal = 2,
  kAttribColor = 3,
  kAttribInstanceMatrix = 4,  // four vec4 columns: 4..7
  kAttribInstanceColor = 8,
};

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  // Uploads when `mesh` changed since the last call; false without a context.
  bool Sync(const Mesh& mesh);
  // One draw of the synced triangles (instances > 0 draws instanced with
  // matrix+colour from `instanceBuffer`, bound by the caller's layout).
  void Draw() const;
  void DrawInstanced(uint32_t instanceBuffer, int instanceCount) const;

  int indexCount() const { return indexCount_; }
  uint64_t uploadCount() const { return uploads_; }
  uint64_t syncedVersion() const { return version_; }
  // What the last Sync that uploaded wrote: the lowest vertex and index it
  // wrote and how many of each in all, whether it had to make the buffers
  // anew, in how many buffer writes, and whether it sent the whole mesh.
  struct Upload {
    size_t firstVertex = 0, vertexCount = 0;
    size_t firstIndex = 0, indexCount = 0;
    bool reallocated = false;
    int ranges = 0;
    bool whole = false;
  };
  const Upload& lastUpload() const { return lastUpload_; }
  // Uploads that made the buffers anew.
  uint64_t allocationCount() const { return allocations_; }
  // The synced buffers' contents as the GPU holds them (interleaved
  // position/uv/normal, the drawn indices), for checking partial uploads;
  // false without this mesh's context.
  bool ReadBack(std::vector<float>& vertices, std::vector<uint32_t>& indices) const;

 private:
  void Release();
  // Rewrites the changed ranges in place; false when the whole must go up.
  bool SyncChangedRange(const Mesh& mesh);
  void SyncWhole(const Mesh& mesh);

  VertexArray vao_;
  int indexCount_ = 0;
  size_t vertexCapacity_ = 0, indexCapacity_ = 0;
  size_t vertexCount_ = 0, sourceIndexCount_ = 0;
  uint64_t version_ = 0;
  uint64_t uploads_ = 0;
  uint64_t allocations_ = 0;
  bool complete_ = false;  // every source triangle is in the index buffer
  Upload lastUpload_;
  uint64_t generation_ = 0;  // context the synced contents belong to
};

}  // namespace engine
