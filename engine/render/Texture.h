#pragma once
// A texture as materials see it. A readable texture keeps its pixels on the
// CPU (edit image(), then Apply() to upload on the next bind); a GPU-only
// texture (a render texture's colour) has storage on the device only.
#include <cstdint>
#include <memory>

#include "engine/render/Image.h"
#include "engine/render/TextureFormat.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

class Texture {
 public:
  Texture(int width, int height, TextureFormat format);  // readable, zero pixels
  explicit Texture(Image image);                         // readable
  static std::shared_ptr<Texture> CreateGpuOnly(int width, int height, TextureFormat format);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool isReadable() const { return readable_; }

  // CPU pixels of a readable texture (empty for GPU-only ones).
  Image& image() { return image_; }
  const Image& image() const { return image_; }
  // Marks the CPU pixels changed; they go to the GPU on the next bind.
  void Apply() { dirty_ = true; }

  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Clamp;

  // The GL name, created and uploaded as needed; 0 with no current context.
  uint32_t BindableName();
  // Frees the GPU copy (a readable texture keeps its pixels and re-uploads).
  void ReleaseGpu();
  bool isOnGpu() const { return name_ != 0; }
  uint64_t uploadCount() const { return uploads_; }

 private:
  struct GpuOnlyTag {};
  Texture(int width, int height, TextureFormat format, GpuOnlyTag);
  void ApplySampling();

  int width_, height_;
  TextureFormat format_;
  bool readable_ = true;
  bool dirty_ = true;
  Image image_;
  uint32_t name_ = 0;
  uint64_t generation_ = 0;
  uint64_t uploads_ = 0;
  TextureFilter appliedFilter_ = TextureFilter::Linear;
  TextureWrap appliedWrap_ = TextureWrap::Clamp;
};

}  // namespace engine
