#include "engine/render/GpuMesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

GpuMesh::~GpuMesh() { Release(); }

void GpuMesh::Release() {
  vao_.Release();
  vertexCapacity_ = indexCapacity_ = 0;
  version_ = 0;
}

namespace {
// Staging for uploads, shared by every mesh (GL runs on one thread): a cut
// that re-uploads part of a wall allocates nothing.
std::vector<float>& VertexScratch() {
  static std::vector<float> scratch;
  return scratch;
}
std::vector<uint32_t>& IndexScratch() {
  static std::vector<uint32_t> scratch;
  return scratch;
}

// Interleaves vertices [from, to) into the scratch.
const std::vector<float>& Interleave(const Mesh& mesh, size_t from, size_t to) {
  std::vector<float>& out = VertexScratch();
  out.assign((to - from) * 8, 0.0f);
  for (size_t i = from; i < to; ++i) {
    float* v = &out[(i - from) * 8];
    v[0] = mesh.vertices[i].x, v[1] = mesh.vertices[i].y, v[2] = mesh.vertices[i].z;
    if (i < mesh.uv.size()) v[3] = mesh.uv[i].x, v[4] = mesh.uv[i].y;
    if (i < mesh.normals.size()) v[5] = mesh.normals[i].x, v[6] = mesh.normals[i].y, v[7] = mesh.normals[i].z;
  }
  return out;
}

// Room a buffer of often-changed data gets past its contents, so growing a
// little (a cut adds ring points) keeps the buffer.
size_t WithHeadroom(size_t bytes) { return bytes + bytes / 2 + 1024; }

// Makes `buffer` `bytes` big keeping its first `keep` bytes, copying on the
// GPU: a mesh that outgrows its buffers need not go up whole.
void GrowKeeping(GLuint buffer, size_t keep, size_t bytes) {
  GLuint saved = 0;
  if (keep > 0) {
    glGenBuffers(1, &saved);
    glBindBuffer(GL_COPY_WRITE_BUFFER, saved);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(keep), nullptr, GL_STREAM_COPY);
  }
  glBindBuffer(GL_COPY_READ_BUFFER, buffer);
  if (keep > 0) glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(keep));
  glBufferData(GL_COPY_READ_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
  if (keep > 0) {
    glCopyBufferSubData(GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER, 0, 0, static_cast<GLsizeiptr>(keep));
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glDeleteBuffers(1, &saved);
  }
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
}
}  // namespace

bool GpuMesh::Sync(const Mesh& mesh) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return false;
  // The counts guard against a different mesh reusing a freed one's address.
  if (vao_.exists() && version_ == mesh.version() && vertexCount_ == mesh.vertices.size() &&
      sourceIndexCount_ == mesh.triangles.size() && generation_ == ctx->generation()) {
    return true;
  }
  const bool kept = vao_.exists() && generation_ == ctx->generation();
  bool made = false;
  vao_.Bind({{kAttribPosition, 3, 0}, {kAttribUV, 2, 3}, {kAttribNormal, 3, 5}}, 8, &made);
  if (made) {
    glVertexAttrib4f(kAttribColor, 1, 1, 1, 1);
    vertexCapacity_ = indexCapacity_ = 0;
  }
  generation_ = ctx->generation();
  if (!(kept && !made && SyncChangedRange(mesh))) SyncWhole(mesh);
  glBindVertexArray(0);
  vertexCount_ = mesh.vertices.size();
  sourceIndexCount_ = mesh.triangles.size();
  version_ = mesh.version();
  ++uploads_;
  return true;
}

bool GpuMesh::SyncChangedRange(const Mesh& mesh) {
  // Only a buffer holding every triangle of the last state keeps its indices
  // where the mesh has them.
  if (!mesh.frequentUpdates || !complete_) return false;
  const size_t n = mesh.vertices.size(), t = mesh.triangles.size();
  if (t % 3 != 0) return false;
  // Unchanged indices were checked against the old vertex count only.
  if (n < vertexCount_) return false;
  // Kept between calls for their size; GL runs on one thread.
  static Mesh::RangeList vertexRanges, indexRanges;
  vertexRanges.size = indexRanges.size = 0;
  if (!mesh.ChangedSince(version_, vertexRanges, indexRanges)) return false;
  // What lies past the synced contents is new whether or not it was named.
  vertexRanges.Add({static_cast<uint32_t>(vertexCount_), Mesh::kToEnd});
  indexRanges.Add({static_cast<uint32_t>(sourceIndexCount_), Mesh::kToEnd});
  vertexRanges.Normalize(n, Mesh::kMaxRanges);
  indexRanges.Normalize(t, Mesh::kMaxRanges);
  // Indices past the vertex array would read outside the buffer on the GPU.
  for (size_t r = 0; r < indexRanges.size; ++r) {
    const uint32_t* from = mesh.triangles.data() + indexRanges.items[r].begin;
    const uint32_t* to = mesh.triangles.data() + indexRanges.items[r].end;
    if (std::any_of(from, to, [n](uint32_t i) { return i >= n; })) return false;
  }
  Upload upload{n, 0, t, 0, false, 0, false};
  const size_t vbytes = n * 8 * sizeof(float), ibytes = t * sizeof(uint32_t);
  // WebGL copies into an index buffer only from another one, which a scratch
  // buffer is not: outgrown indices go up whole from memory instead (a
  // quarter of the vertex bytes), so each of them is checked first.
  const bool indicesWhole = ibytes > indexCapacity_;
  if (indicesWhole && std::any_of(mesh.triangles.begin(), mesh.triangles.end(), [n](uint32_t i) { return i >= n; }))
    return false;
  // An outgrown vertex buffer is made anew around what it holds.
  if (vbytes > vertexCapacity_) {
    vertexCapacity_ = WithHeadroom(vbytes);
    GrowKeeping(vao_.vertexBuffer(), vertexCount_ * 8 * sizeof(float), vertexCapacity_);
    upload.reallocated = true;
  }
  if (indicesWhole) {
    indexCapacity_ = WithHeadroom(ibytes);
    upload.reallocated = true;
  }
  if (upload.reallocated) ++allocations_;
  for (size_t r = 0; r < vertexRanges.size; ++r) {
    const Mesh::Range range = vertexRanges.items[r];
    const std::vector<float>& interleaved = Interleave(mesh, range.begin, range.end);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(range.begin * 8 * sizeof(float)),
                    static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data());
    upload.firstVertex = std::min<size_t>(upload.firstVertex, range.begin);
    upload.vertexCount += range.end - range.begin;
    ++upload.ranges;
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vao_.indexBuffer());
  if (indicesWhole) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), mesh.triangles.data());
    indexRanges.size = 0;
    upload.firstIndex = 0;
    upload.indexCount = t;
    ++upload.ranges;
  }
  for (size_t r = 0; r < indexRanges.size; ++r) {
    const Mesh::Range range = indexRanges.items[r];
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(range.begin * sizeof(uint32_t)),
                    static_cast<GLsizeiptr>((range.end - range.begin) * sizeof(uint32_t)),
                    mesh.triangles.data() + range.begin);
    upload.firstIndex = std::min<size_t>(upload.firstIndex, range.begin);
    upload.indexCount += range.end - range.begin;
    ++upload.ranges;
  }
  indexCount_ = static_cast<int>(t);
  lastUpload_ = upload;
  return true;
}

void GpuMesh::SyncWhole(const Mesh& mesh) {
  const size_t n = mesh.vertices.size();
  const std::vector<float>& interleaved = Interleave(mesh, 0, n);
  // Indices past the vertex array would read outside the buffer on the GPU.
  std::vector<uint32_t>& indices = IndexScratch();
  indices.clear();
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
  }
  complete_ = indices.size() == mesh.triangles.size();
  const GLenum usage = mesh.frequentUpdates ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const size_t vbytes = interleaved.size() * sizeof(float), ibytes = indices.size() * sizeof(uint32_t);
  bool reallocated = false;
  // Often-changed meshes (dug walls) keep their buffers while they fit.
  if (vbytes > vertexCapacity_ || !mesh.frequentUpdates) {
    vertexCapacity_ = mesh.frequentUpdates ? WithHeadroom(vbytes) : vbytes;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, usage);
    reallocated = true;
  }
  if (vbytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), interleaved.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vao_.indexBuffer());
  if (ibytes > indexCapacity_ || !mesh.frequentUpdates) {
    indexCapacity_ = mesh.frequentUpdates ? WithHeadroom(ibytes) : ibytes;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_), nullptr, usage);
    reallocated = true;
  }
  if (ibytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
  indexCount_ = static_cast<int>(indices.size());
  if (reallocated) ++allocations_;
  lastUpload_ = Upload{0, n, 0, indices.size(), reallocated, 2, true};
}

bool GpuMesh::ReadBack(std::vector<float>& vertices, std::vector<uint32_t>& indices) const {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx || !vao_.exists() || generation_ != ctx->generation()) return false;
  const auto read = [](GLenum target, size_t bytes, void* out) {
    if (bytes == 0) return true;
    const void* mapped = glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (!mapped) return false;
    std::memcpy(out, mapped, bytes);
    return glUnmapBuffer(target) == GL_TRUE;
  };
  vertices.resize(vertexCount_ * 8);
  indices.resize(static_cast<size_t>(indexCount_));
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, vao_.vertexBuffer());
  bool ok = read(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vao_.indexBuffer());
  ok = read(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data()) && ok;
  glBindVertexArray(0);
  return ok;
}

void GpuMesh::Draw() const {
  if (!vao_.exists() || indexCount_ == 0) return;
  glBindVertexArray(vao_.id());
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void GpuMesh::DrawInstanced(uint32_t instanceBuffer, int instanceCount) const {
  if (!vao_.exists() || indexCount_ == 0 || instanceCount <= 0) return;
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  const GLsizei stride = 20 * sizeof(float);  // mat4 + colour
  for (uint32_t c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kAttribInstanceMatrix + c);
    glVertexAttribPointer(kAttribInstanceMatrix + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(c * 4 * sizeof(float)));
    glVertexAttribDivisor(kAttribInstanceMatrix + c, 1);
  }
  glEnableVertexAttribArray(kAttribInstanceColor);
  glVertexAttribPointer(kAttribInstanceColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16 * sizeof(float)));
  glVertexAttribDivisor(kAttribInstanceColor, 1);
  glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, instanceCount);
  // Plain draws of this mesh must not keep reading the instance stream.
  for (uint32_t a = kAttribInstanceMatrix; a <= kAttribInstanceColor; ++a) glDisableVertexAttribArray(a);
  glBindVertexArray(0);
}

}  // namespace engine
