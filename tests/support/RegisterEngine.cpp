// The engine tests' set-up: the engine core's component types, registered
// before the first test as the program registers the game's at start.
#include <gtest/gtest.h>

#include "engine/Registration.h"

namespace {
class Registration : public testing::Environment {
 public:
  void SetUp() override { engine::RegisterComponents(); }
};
[[maybe_unused]] testing::Environment* const registration = testing::AddGlobalTestEnvironment(new Registration);
}  // namespace
