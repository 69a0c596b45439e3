// The component registry: a set-up that runs twice keeps one entry per type,
// and one scene name cannot stand for two types.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Component.h"
#include "engine/Reflect.h"

namespace {

class First : public engine::Component {
 public:
  static void Reflect(engine::Fields<First>&) {}
};
class Second : public engine::Component {
 public:
  static void Reflect(engine::Fields<Second>&) {}
};

TEST(ComponentRegistry, RegisteringAgainKeepsOneEntryAndANameHoldsOneType) {
  const size_t before = engine::ComponentRegistry::All().size();
  engine::RegisterComponent<First>("RegistryTestFirst");
  engine::RegisterComponent<First>("RegistryTestFirst");
  EXPECT_EQ(engine::ComponentRegistry::All().size(), before + 1);
  EXPECT_THROW(engine::RegisterComponent<Second>("RegistryTestFirst"), std::logic_error);
  const engine::ComponentType* t = engine::ComponentRegistry::Find("RegistryTestFirst");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->type, std::type_index(typeid(First)));
}

}  // namespace
