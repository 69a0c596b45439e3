/*
 * Creates a GL vertex array and its two buffers on first use, rebinds them on later calls and
 * streams new contents into them. The context generation saved at creation decides whether the
 * stored names still mean anything. Stream writes to the current bindings, so a successful Bind
 * has to come first.
 */
#include "engine/render/VertexArray.h"

#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

VertexArray::~VertexArray() { Release(); }

void VertexArray::Release() {
  GraphicsContext* ctx = GraphicsContext::Current();
  // Without a context, or in a newer one, the names are just forgotten: the same numbers could
  // belong to other objects there.
  if (vao_ && ctx && ctx->generation() == generation_) {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
  }
  vao_ = vbo_ = ibo_ = 0;
}

bool VertexArray::Bind(std::initializer_list<Attrib> layout, int strideFloats, bool* made) {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (made) *made = false;
  if (!ctx) return false;
  if (vao_ && ctx->generation() != generation_) vao_ = vbo_ = ibo_ = 0;  // names of a context that is gone
  if (vao_) {
    glBindVertexArray(vao_);
    // The vertex array does not record the GL_ARRAY_BUFFER binding, so it is restored here for
    // Stream; the index buffer comes back with the array.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    return true;
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  generation_ = ctx->generation();
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Layouts count in floats, GL in bytes: a stride of 8 becomes 32, and an offset of 3 becomes 12.
  const GLsizei stride = strideFloats * static_cast<GLsizei>(sizeof(float));
  for (const Attrib& a : layout) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(a.offsetFloats) * sizeof(float)));
  }
  // Bound while the array is bound, so the array remembers it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (made) *made = true;
  return true;
}

void VertexArray::Stream(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount) {
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices, GL_STREAM_DRAW);
}

}  // namespace engine
