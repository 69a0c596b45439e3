#include "engine/render/GpuMesh.h"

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

bool GpuMesh::Sync(const Mesh& mesh) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return false;
  // The counts guard against a different mesh reusing a freed one's address.
  if (vao_.exists() && version_ == mesh.version() && vertexCount_ == mesh.vertices.size() &&
      sourceIndexCount_ == mesh.triangles.size() && generation_ == ctx->generation()) {
    return true;
  }
  bool made = false;
  vao_.Bind({{kAttribPosition, 3, 0}, {kAttribUV, 2, 3}, {kAttribNormal, 3, 5}}, 8, &made);
  if (made) {
    glVertexAttrib4f(kAttribColor, 1, 1, 1, 1);
    vertexCapacity_ = indexCapacity_ = 0;
  }
  generation_ = ctx->generation();
  const size_t n = mesh.vertices.size();
  std::vector<float> interleaved(n * 8, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    float* v = &interleaved[i * 8];
    v[0] = mesh.vertices[i].x, v[1] = mesh.vertices[i].y, v[2] = mesh.vertices[i].z;
    if (i < mesh.uv.size()) v[3] = mesh.uv[i].x, v[4] = mesh.uv[i].y;
    if (i < mesh.normals.size()) v[5] = mesh.normals[i].x, v[6] = mesh.normals[i].y, v[7] = mesh.normals[i].z;
  }
  // Indices past the vertex array would read outside the buffer on the GPU.
  std::vector<uint32_t> indices;
  indices.reserve(mesh.triangles.size());
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a < n && b < n && c < n) indices.insert(indices.end(), {a, b, c});
  }
  const GLenum usage = mesh.frequentUpdates ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  const size_t vbytes = interleaved.size() * sizeof(float), ibytes = indices.size() * sizeof(uint32_t);
  // Growing meshes (dug walls) reuse their buffers while they fit.
  if (vbytes > vertexCapacity_ || !mesh.frequentUpdates) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), interleaved.data(), usage);
    vertexCapacity_ = vbytes;
  } else if (vbytes) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), interleaved.data());
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vao_.indexBuffer());
  if (ibytes > indexCapacity_ || !mesh.frequentUpdates) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indices.data(), usage);
    indexCapacity_ = ibytes;
  } else if (ibytes) {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
  }
  glBindVertexArray(0);
  indexCount_ = static_cast<int>(indices.size());
  vertexCount_ = n;
  sourceIndexCount_ = mesh.triangles.size();
  version_ = mesh.version();
  ++uploads_;
  return true;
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
