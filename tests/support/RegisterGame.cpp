// The set-up of every test binary that loads the game's scenes: the game's
// component types, registered before the first test as the program does.
#include <gtest/gtest.h>

#include "app/GameComponents.h"

namespace {
class Registration : public testing::Environment {
 public:
  void SetUp() override { app::RegisterGameComponents(); }
};
[[maybe_unused]] testing::Environment* const registration = testing::AddGlobalTestEnvironment(new Registration);
}  // namespace
