/*
 * Makes GLES 3.0 contexts, either through EGL with no window or through an SDL window, and records
 * in g_current which one may be used. Both factories make the native context current first, then
 * wrap it in an object, stamp it with a new generation and publish it, so a failure before that
 * point has to undo its native handles by hand. Offscreen contexts draw into a framebuffer built
 * here, while windows keep framebuffer 0. A non-null window_ decides which of the two APIs later
 * calls go to. MakeCurrent, ReleaseCurrent and the destructor keep g_current in step with what
 * they bind or destroy.
 */
#include "engine/render/GraphicsContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/Image.h"

namespace engine {

namespace {
// Non-owning: the caller's unique_ptr holds the context, so the destructor has to clear this
// pointer before the object goes away.
GraphicsContext* g_current = nullptr;
// Both factories pre-increment this, so the first context gets generation 1 and 0 stays free to
// mean that no context has been synced yet, as in a fresh GpuMesh.
std::atomic<uint64_t> g_generation{0};

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

#ifndef __EMSCRIPTEN__
// Matches whole names in a space-separated list. A plain strstr would also accept a longer name
// that merely contains this one: looking for "EGL_foo" in "EGL_foo_bar EGL_foo" rejects the first
// hit, because '_' follows it, and accepts the second. The test for the list's start comes first
// so that p[-1] is not read before the string.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}
#endif

// The display stays initialised for the life of the process and is never
// terminated: every offscreen context shares it, and eglTerminate unloads
// Mesa's driver, whose globals still point at blocks it keeps; the leak
// check at exit can then neither reach those blocks nor name the unloaded
// library in a suppression. It also saves loading the driver again for
// each context.
EGLDisplay OpenDisplay(bool* surfaceless) {
  *surfaceless = false;
#ifndef __EMSCRIPTEN__  // a browser has only its page's display
  // Client extensions are asked for without a display. An EGL that cannot answer this returns
  // null, which HasExtension treats as an empty list.
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A failure here or in eglInitialize falls through to the default display with *surfaceless
    // still false, so the caller then asks for a pbuffer.
    if (getPlatformDisplay) {
      EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      EGLint major = 0, minor = 0;
      // Each offscreen context passes through here. Initialising a display that is already
      // initialised succeeds again and leaves its existing contexts alone.
      if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) {
        *surfaceless = true;
        return d;
      }
    }
  }
#endif
  EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
  return EGL_NO_DISPLAY;
}
}  // namespace

GraphicsContext* GraphicsContext::Current() { return g_current; }

std::unique_ptr<GraphicsContext> GraphicsContext::CreateOffscreen(int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    SetError(error, "offscreen context size " + std::to_string(width) + "x" + std::to_string(height) +
                        " is empty: pass a positive width and height");
    return nullptr;
  }
  bool surfaceless = false;
  EGLDisplay display = OpenDisplay(&surfaceless);
  if (display == EGL_NO_DISPLAY) {
    SetError(error, "no EGL display: install Mesa's EGL (libegl1-mesa-dev, libgl1-mesa-dri) for offscreen rendering");
    return nullptr;
  }
  // The bound API is per-thread state that eglCreateContext reads, so it has to be set before the
  // context is created.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    SetError(error, "EGL cannot bind the OpenGL ES API on this machine");
    return nullptr;
  }
  // EGL_SURFACE_TYPE defaults to EGL_WINDOW_BIT when left out, which a display without windows may
  // not offer. The explicit 0 asks for no surface support at all.
  const EGLint surfaceType = surfaceless ? 0 : EGL_PBUFFER_BIT;
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, surfaceType,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well as
  // the result.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
    SetError(error, "EGL has no OpenGL ES 3 configuration; a Mesa driver (llvmpipe) provides one");
    return nullptr;
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    SetError(error, "EGL could not create an OpenGL ES 3.0 context (EGL error " +
                        std::to_string(eglGetError()) + "); the driver needs ES 3.0 support");
    return nullptr;
  }
  EGLSurface surface = EGL_NO_SURFACE;
  if (!surfaceless) {
    // One pixel is enough: the surface only gives eglMakeCurrent something to bind, and drawing
    // goes to the framebuffer made in CreateDefaultFramebuffer at the requested size.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
  }
  // From here GL calls work. Without a display surface both surface arguments are EGL_NO_SURFACE.
  if (!eglMakeCurrent(display, surface, surface, context)) {
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    SetError(error, "EGL could not make the offscreen context current");
    return nullptr;
  }
  // From this point the object owns the handles, so the failure return below needs no cleanup of
  // its own: the destructor frees the GL objects, surface and context and resets g_current.
  std::unique_ptr<GraphicsContext> ctx(new GraphicsContext());
  ctx->eglDisplay_ = display;
  ctx->eglContext_ = context;
  ctx->eglSurface_ = surface;
  ctx->generation_ = ++g_generation;
  g_current = ctx.get();
  if (!ctx->CreateDefaultFramebuffer(width, height)) {
    SetError(error, "the offscreen colour/depth framebuffer is incomplete on this driver");
    return nullptr;
  }
  return ctx;
}

std::unique_ptr<GraphicsContext> GraphicsContext::CreateWindow(const std::string& title, int width, int height,
                                                               std::string* error) {
  // SDL counts subsystem initialisations, so each later failure path, and the destructor of a
  // finished window context, gives back exactly this one with SDL_QuitSubSystem.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SetError(error, std::string("SDL video init failed: ") + SDL_GetError() +
                        "; use CreateOffscreen on machines without a display");
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    SetError(error, std::string("SDL could not open the window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // SDL also makes the new context current, which the swap interval call below depends on.
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    SetError(error, std::string("SDL could not create an OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Adaptive vsync tears rather than stalls when a frame runs late.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  std::unique_ptr<GraphicsContext> ctx(new GraphicsContext());
  ctx->window_ = window;
  ctx->sdlGl_ = gl;
  ctx->generation_ = ++g_generation;
  g_current = ctx.get();
  // The drawable can be larger than the requested size on a high-DPI screen: 540x960 at scale 2
  // gives 1080x1920 pixels.
  ctx->UpdateDrawableSize();
  return ctx;
}

// Needs the new context to be current. On return the framebuffer is still bound, ready to draw
// into. On failure the names made so far stay in the members for the destructor to delete.
bool GraphicsContext::CreateDefaultFramebuffer(int width, int height) {
  size_ = {width, height};
  glGenFramebuffers(1, &defaultFbo_);
  glGenRenderbuffers(1, &colorRb_);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, defaultFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // A context's first viewport takes the size of the surface it was made current with, here one
  // pixel or none, so it has to be set to the real target size.
  glViewport(0, 0, width, height);
  return ok;
}

GraphicsContext::~GraphicsContext() {
  // Stops Current() from returning a dangling pointer.
  if (g_current == this) g_current = nullptr;
  if (window_) {
    // The context goes before the window it was created for, and the video subsystem last.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlGl_));
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  if (eglDisplay_) {
    EGLDisplay d = static_cast<EGLDisplay>(eglDisplay_);
    // GL names are deleted in whichever context is current, so this one is bound first. Otherwise
    // the same numbers could belong to objects of another context.
    eglMakeCurrent(d, static_cast<EGLSurface>(eglSurface_), static_cast<EGLSurface>(eglSurface_),
                   static_cast<EGLContext>(eglContext_));
    if (defaultFbo_) glDeleteFramebuffers(1, &defaultFbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    // EGL puts off destroying a surface or context while it is current, so both are unbound before
    // they are destroyed. The display itself stays open, as OpenDisplay explains.
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (eglSurface_) eglDestroySurface(d, static_cast<EGLSurface>(eglSurface_));
    eglDestroyContext(d, static_cast<EGLContext>(eglContext_));
  }
}

Vector2Int GraphicsContext::drawableSize() const { return size_; }

void GraphicsContext::MakeCurrent() {
  if (window_) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdlGl_));
  } else {
    eglMakeCurrent(static_cast<EGLDisplay>(eglDisplay_), static_cast<EGLSurface>(eglSurface_),
                   static_cast<EGLSurface>(eglSurface_), static_cast<EGLContext>(eglContext_));
  }
  g_current = this;
}

// Static, because it acts on whichever context is current. It needs that object to choose between
// SDL and EGL and to find the display, so g_current is cleared last.
void GraphicsContext::ReleaseCurrent() {
  if (!g_current) return;
  if (g_current->window_) {
    SDL_GL_MakeCurrent(g_current->window_, nullptr);
  } else {
    eglMakeCurrent(static_cast<EGLDisplay>(g_current->eglDisplay_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  g_current = nullptr;
}

void GraphicsContext::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

bool GraphicsContext::SetWindowIcon(const Image& icon, std::string* error) {
  // Offscreen there is nothing for the desktop to show.
  if (!window_) {
    SetError(error, "an offscreen context has no window to give an icon");
    return false;
  }
  // SDL takes any packed format; only RGBA is laid out the same way here.
  if (icon.empty() || icon.format() != TextureFormat::RGBA8) {
    SetError(error, "a window icon needs a non-empty RGBA image");
    return false;
  }
  // SDL wants rows top-down; the image holds them bottom-up.
  const int pitch = icon.width() * 4;
  // SDL uses these pixels in place instead of copying them, so the buffer has to outlive the
  // surface. Row 0 here comes from image row height - 1.
  std::vector<uint8_t> topDown(icon.pixels().size());
  for (int y = 0; y < icon.height(); ++y)
    std::memcpy(topDown.data() + static_cast<size_t>(y) * pitch, icon.row(icon.height() - 1 - y), pitch);
  // 32 is bits per pixel. SDL_PIXELFORMAT_RGBA32 names the byte order R, G, B, A on machines of
  // either endianness, which is how the image stores them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(topDown.data(), icon.width(), icon.height(), 32, pitch,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    SetError(error, std::string("SDL could not wrap the icon: ") + SDL_GetError());
    return false;
  }
  // The window keeps its own copy.
  SDL_SetWindowIcon(window_, surface);
  // Frees only the surface header, since topDown owns the pixels.
  SDL_FreeSurface(surface);
  return true;
}

// An offscreen context returns early and keeps the size it was created with.
void GraphicsContext::UpdateDrawableSize() {
  if (!window_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  size_ = {w, h};
}

std::string GraphicsContext::rendererName() const {
  // glGetString returns null when no context is current.
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "unknown";
}

}  // namespace engine
