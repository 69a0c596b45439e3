// The render tests' set-up: the engine core's, the renderer's and the sound
// backend's component types, registered before the first test.
#include <gtest/gtest.h>

#include "engine/Registration.h"
#include "engine/audio/Registration.h"
#include "engine/render/Registration.h"

namespace {
class Registration : public testing::Environment {
 public:
  void SetUp() override {
    engine::RegisterComponents();
    engine::render::RegisterComponents();
    engine::audio::RegisterComponents();
  }
};
[[maybe_unused]] testing::Environment* const registration = testing::AddGlobalTestEnvironment(new Registration);
}  // namespace
