#pragma once
// An offscreen colour target (optionally with depth), and the process-wide
// notion of "the active target": a render texture or none, meaning the
// context's default framebuffer. Switching is cheap; callers remember the
// previous target and restore it.
#include <cstdint>
#include <memory>

#include "engine/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture {
 public:
  RenderTexture(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool depth = false);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  bool hasDepth() const { return depth_; }

  // Allocates on the current context; false (nothing allocated) without one
  // or when the driver rejects the format.
  bool Create();
  void Release();
  bool IsCreated() const;
  // The colour as a texture a material can sample (e.g. a mask).
  const std::shared_ptr<Texture>& colorTexture() const { return color_; }

  static RenderTexture* Active() { return active_; }
  // Binds `target` (creating it when needed) or, for null, the default
  // framebuffer; sets the viewport to the target's size.
  static void SetActive(RenderTexture* target);
  // Clears the active target.
  static void ClearActive(Color color, bool clearDepth = true);
  // Pixels of a rectangle of the active target; single-channel formats take
  // red (R8) or alpha (Alpha8).
  static Image ReadActivePixels(int x, int y, int width, int height, TextureFormat format);

  // Whole-texture readback that leaves the active target as it was.
  Image ReadBack(TextureFormat format) const;
  std::shared_ptr<Texture> ToTexture2D(TextureFormat format) const;

 private:
  int width_, height_;
  TextureFormat format_;
  bool depth_;
  std::shared_ptr<Texture> color_;
  uint32_t fbo_ = 0, depthRb_ = 0;
  uint64_t generation_ = 0;
  static RenderTexture* active_;
};

}  // namespace engine
