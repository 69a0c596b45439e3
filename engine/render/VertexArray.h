#pragma once
// A vertex array with one interleaved float vertex buffer and one 32-bit
// index buffer, made on first use in the current context. GL names belong to
// the context that made them: after a context change the array is made
// again, and names of a context that is gone are never deleted.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace engine {

class VertexArray {
 public:
  struct Attrib {
    uint32_t location;
    int components;
    int offsetFloats;
  };

  VertexArray() = default;
  ~VertexArray();
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;

  // Binds the array and its vertex buffer (making both, with this layout, when
  // needed). Returns false without a context; sets `*made` when it was made now.
  bool Bind(std::initializer_list<Attrib> layout, int strideFloats, bool* made = nullptr);
  // Replaces both buffers' contents (stream usage) while bound.
  static void Stream(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount);
  void Release();
  bool exists() const { return vao_ != 0; }
  uint32_t vertexBuffer() const { return vbo_; }
  uint32_t indexBuffer() const { return ibo_; }
  uint32_t id() const { return vao_; }

 private:
  uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
  uint64_t generation_ = 0;
};

}  // namespace engine
