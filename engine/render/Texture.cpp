/*
 * Keeps a GL texture in step with its CPU-side state lazily: construction and pixel edits make no
 * GL calls, and BindableName() does the pending work when the texture is next bound. Two things
 * drive it: the dirty flag, which requests an upload, and the context generation stored with the
 * name, which tells whether that name still belongs to the current context. ReleaseGpu() resets
 * both name and flag, so a later bind rebuilds everything.
 */
#include "engine/render/Texture.h"

#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

namespace {
struct GlFormat {
  GLint internal;
  GLenum format;
};
GlFormat ToGl(TextureFormat f) {
  switch (f) {
    case TextureFormat::RGBA8: return {GL_RGBA8, GL_RGBA};
    case TextureFormat::R8:
    case TextureFormat::Alpha8: return {GL_R8, GL_RED};
  }
  return {GL_RGBA8, GL_RGBA};
}
}  // namespace

Texture::Texture(int width, int height, TextureFormat format)
    : width_(width), height_(height), format_(format), image_(width, height, format) {}

// The size and format members are declared before image_, so they are read before the image is
// moved from.
Texture::Texture(Image image)
    : width_(image.width()), height_(image.height()), format_(image.format()), image_(std::move(image)) {}

Texture::Texture(int width, int height, TextureFormat format, GpuOnlyTag)
    : width_(width), height_(height), format_(format), readable_(false) {}

std::shared_ptr<Texture> Texture::CreateGpuOnly(int width, int height, TextureFormat format) {
  // make_shared could not reach the private constructor, hence the plain new.
  return std::shared_ptr<Texture>(new Texture(width, height, format, GpuOnlyTag{}));
}

Texture::~Texture() { ReleaseGpu(); }

void Texture::ReleaseGpu() {
  GraphicsContext* ctx = GraphicsContext::Current();
  // After a context change the same number may name another texture, so only a name of the current
  // generation is deleted.
  if (name_ != 0 && ctx && ctx->generation() == generation_) glDeleteTextures(1, &name_);
  name_ = 0;
  dirty_ = true;
}

void Texture::ApplySampling() {
  const GLint f = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  const GLint w = wrap == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
  // Remembered so that BindableName() can notice a changed filter or wrap and skip these calls
  // otherwise.
  appliedFilter_ = filter;
  appliedWrap_ = wrap;
}

uint32_t Texture::BindableName() {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx) return 0;
  if (name_ != 0 && ctx->generation() != generation_) name_ = 0;  // its context is gone
  const bool create = name_ == 0;
  if (create) {
    glGenTextures(1, &name_);
    generation_ = ctx->generation();
    dirty_ = true;
  }
  glBindTexture(GL_TEXTURE_2D, name_);
  if (create) {
    ApplySampling();
    // The byte is stored in red; the swizzle is part of the texture object, so setting it once at
    // creation is enough.
    if (format_ == TextureFormat::Alpha8) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ZERO);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ZERO);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ZERO);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
  } else if (appliedFilter_ != filter || appliedWrap_ != wrap) {
    ApplySampling();
  }
  if (dirty_) {
    const GlFormat gl = ToGl(format_);
    const void* data = readable_ && !image_.empty() ? image_.pixels().data() : nullptr;
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte format 5 texels wide
    // would be read 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A new name needs storage, and null data allocates it without filling it; later uploads of
    // pixels reuse that storage.
    if (create || !data) {
      glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, width_, height_, 0, gl.format, GL_UNSIGNED_BYTE, data);
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, gl.format, GL_UNSIGNED_BYTE, data);
    }
    dirty_ = false;
    ++uploads_;
  }
  return name_;
}

}  // namespace engine
