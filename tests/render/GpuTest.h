#pragma once
// Fixture for tests that need GL: one offscreen context for the whole run.
// Machines where EGL cannot make a context skip these tests instead of failing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/GraphicsContext.h"
#include "engine/render/RenderTexture.h"

namespace engine::test {

class GpuTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64, kHeight = 64;

  static void SetUpTestSuite() {
    // Kept until exit on purpose: tearing EGL down unloads the driver, and
    // its allocations would then be reported with no module to suppress by.
    if (!context_ && error_.empty()) context_ = GraphicsContext::CreateOffscreen(kWidth, kHeight, &error_).release();
  }
  void SetUp() override {
    if (!context_) GTEST_SKIP() << "no offscreen GL context on this machine: " << error_;
    context_->MakeCurrent();
    RenderTexture::SetActive(nullptr);
  }
  static inline GraphicsContext* context_ = nullptr;
  static inline std::string error_;
};

}  // namespace engine::test
