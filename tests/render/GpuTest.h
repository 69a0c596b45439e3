#pragma once
// Fixture for tests that need GL: one offscreen context for the whole run,
// shared by the render, screenshot and golden tests. Machines where EGL
// cannot make a context skip these tests instead of failing.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTexture.h"

namespace engine::test {

// Made on first use and kept until exit on purpose: tearing EGL down unloads
// the driver, and its allocations would then be reported with no module to
// suppress by. Null where there is no context; `error` then says why.
inline GraphicsContext* SharedOffscreenContext(std::string* error) {
  static std::string why;
  static GraphicsContext* const context = GraphicsContext::CreateOffscreen(64, 64, &why).release();
  *error = why;
  return context;
}

// `Base` is ::testing::Test or a parameterised test.
template <class Base = ::testing::Test>
class GpuTestOn : public Base {
 protected:
  static constexpr int kWidth = 64, kHeight = 64;

  static void SetUpTestSuite() { context_ = SharedOffscreenContext(&error_); }
  void SetUp() override {
    if (!context_) GTEST_SKIP() << "no offscreen GL context on this machine: " << error_;
    context_->MakeCurrent();
    RenderTexture::SetActive(nullptr);
  }
  static inline GraphicsContext* context_ = nullptr;
  static inline std::string error_;
};

using GpuTest = GpuTestOn<>;

}  // namespace engine::test
