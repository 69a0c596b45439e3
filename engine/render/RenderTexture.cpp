/*
 * Pairs a colour texture with a framebuffer that is built on first use and rebuilt when the
 * context generation changes. SetActive calls Create on demand, then binds and sets the viewport;
 * clearing and reading pixels act on whatever is bound at that moment. The shared active_ pointer
 * does not own its target, and GL names are trusted only while generation_ matches the current
 * context.
 */
#include "engine/render/RenderTexture.h"

#include "engine/render/Gl.h"
#include "engine/render/GraphicsContext.h"

namespace engine {

RenderTexture* RenderTexture::active_ = nullptr;

RenderTexture::RenderTexture(int width, int height, TextureFormat format, bool depth)
    : width_(width), height_(height), format_(format), depth_(depth),
      color_(Texture::CreateGpuOnly(width, height, format == TextureFormat::Alpha8 ? TextureFormat::R8 : format)) {}

RenderTexture::~RenderTexture() {
  // Unbinds first, so active_ never points at a destroyed object and the framebuffer is no longer
  // bound when Release deletes it.
  if (active_ == this) SetActive(nullptr);
  Release();
}

bool RenderTexture::IsCreated() const {
  GraphicsContext* ctx = GraphicsContext::Current();
  return fbo_ != 0 && ctx && ctx->generation() == generation_;
}

bool RenderTexture::Create() {
  if (IsCreated()) return true;
  GraphicsContext* ctx = GraphicsContext::Current();
  if (!ctx || width_ <= 0 || height_ <= 0) return false;
  // With a context present, a nonzero name here comes from an earlier generation. It is dropped
  // without a delete call, because the same number may belong to another object in the present
  // context.
  fbo_ = 0;
  depthRb_ = 0;
  color_->ReleaseGpu();
  const uint32_t tex = color_->BindableName();
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  if (depth_) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  // Set before the completeness check: Release deletes names only when the generation matches, and
  // the rebind below needs IsCreated to hold when this target is already the active one.
  generation_ = ctx->generation();
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Put back whatever was bound: creating a target must not switch targets.
  glBindFramebuffer(GL_FRAMEBUFFER, active_ && active_->IsCreated() ? active_->fbo_ : ctx->defaultFramebuffer());
  if (!complete) Release();
  return complete;
}

void RenderTexture::Release() {
  GraphicsContext* ctx = GraphicsContext::Current();
  if (fbo_ != 0 && ctx && ctx->generation() == generation_) {
    glDeleteFramebuffers(1, &fbo_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  }
  fbo_ = 0;
  depthRb_ = 0;
  color_->ReleaseGpu();
}

void RenderTexture::SetActive(RenderTexture* target) {
  GraphicsContext* ctx = GraphicsContext::Current();
  // Recorded even without a context, so Active() still reports the chosen target. Passing the
  // current target again is useful: it recreates a stale framebuffer and refreshes the viewport.
  active_ = target;
  if (!ctx) return;
  if (target && target->Create()) {
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo_);
    glViewport(0, 0, target->width_, target->height_);
  } else {
    if (target) active_ = nullptr;  // could not be allocated: draw nowhere odd
    glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebuffer());
    const Vector2Int size = ctx->drawableSize();
    glViewport(0, 0, size.x, size.y);
  }
}

void RenderTexture::ClearActive(Color c, bool clearDepth) {
  if (!GraphicsContext::Current()) return;
  glClearColor(c.r, c.g, c.b, c.a);
  // glClear obeys the write masks and the scissor box, so state left by an earlier draw could
  // otherwise keep part of the target uncleared.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLbitfield bits = GL_COLOR_BUFFER_BIT;
  if (clearDepth) {
    glDepthMask(GL_TRUE);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  glDisable(GL_SCISSOR_TEST);
  glClear(bits);
}

Image RenderTexture::ReadActivePixels(int x, int y, int width, int height, TextureFormat format) {
  Image out(width, height, format);
  if (!GraphicsContext::Current() || out.empty()) return out;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (format == TextureFormat::RGBA8) {
    out.pixels() = std::move(rgba);
    return out;
  }
  // Picks one byte out of each four: pixel 2 comes from byte 8 for red and byte 11 for alpha.
  const size_t channel = format == TextureFormat::Alpha8 ? 3 : 0;
  for (size_t i = 0; i < out.pixels().size(); ++i) out.pixels()[i] = rgba[i * 4 + channel];
  return out;
}

Image RenderTexture::ReadBack(TextureFormat format) const {
  RenderTexture* previous = active_;
  SetActive(const_cast<RenderTexture*>(this));
  // A failed activation leaves active_ null with the default framebuffer bound; the check returns
  // an image of the right size rather than pixels of the wrong target.
  Image img = active_ == this ? ReadActivePixels(0, 0, width_, height_, format) : Image(width_, height_, format);
  SetActive(previous);
  return img;
}

std::shared_ptr<Texture> RenderTexture::ToTexture2D(TextureFormat format) const {
  return std::make_shared<Texture>(ReadBack(format));
}

}  // namespace engine
