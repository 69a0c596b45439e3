#pragma once
// A current GLES 3.0 context: an SDL window or an EGL context with no display.
// Headless code keeps a null std::unique_ptr<GraphicsContext> and never
// touches GL; every GL object of the render layer checks Current() first.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"

struct SDL_Window;

namespace engine {

class Image;

class GraphicsContext {
 public:
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // EGL with no display (Mesa surfaceless, else a pbuffer on the default
  // display). Returns null and fills *error when no context can be made.
  static std::unique_ptr<GraphicsContext> CreateOffscreen(int width, int height, std::string* error = nullptr);
  // A resizable high-DPI window (portrait 540x960 by default) with vsync,
  // adaptive where the driver has it.
  static std::unique_ptr<GraphicsContext> CreateWindow(const std::string& title, int width = 540, int height = 960,
                                                       std::string* error = nullptr);

  // The context whose GL objects may be used now, or null.
  static GraphicsContext* Current();
  // Changes with every context made, so GL names from a dead context are
  // never deleted in a new one.
  uint64_t generation() const { return generation_; }

  bool isOffscreen() const { return window_ == nullptr; }
  SDL_Window* window() const { return window_; }
  // Size of the default target in pixels (the drawable size for a window).
  Vector2Int drawableSize() const;
  // The framebuffer that "no render texture" means: 0 for a window, an
  // internal colour+depth framebuffer for an offscreen context.
  uint32_t defaultFramebuffer() const { return defaultFbo_; }

  void MakeCurrent();
  // Leaves no context current (GL objects then act as headless no-ops).
  static void ReleaseCurrent();
  // Presents a window frame; a no-op offscreen.
  void SwapBuffers();
  // Gives the window the picture the desktop shows for it (task bar,
  // switcher); false and *error when there is no window or SDL refuses it.
  bool SetWindowIcon(const Image& icon, std::string* error = nullptr);
  // Follows a window resize: call when the window reports a new size.
  void UpdateDrawableSize();
  std::string rendererName() const;

 private:
  GraphicsContext() = default;
  bool CreateDefaultFramebuffer(int width, int height);

  SDL_Window* window_ = nullptr;
  void* sdlGl_ = nullptr;
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  void* eglSurface_ = nullptr;
  uint32_t defaultFbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  Vector2Int size_{0, 0};
  uint64_t generation_ = 0;
};

}  // namespace engine
