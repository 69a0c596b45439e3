// World-space setters go through the parent's kept inverse: after any change
// up the tree the next set must use the new inverse, never the one kept from
// before, and give exactly what inverting the parent's matrix there gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/World.h"

namespace {

TEST(TransformInverse, WorldSettersFollowEveryChangeAboveThem) {
  engine::World world;
  engine::GameObject* root = world.CreateObject("Root");
  engine::GameObject* parent = world.CreateObject("Parent", &root->transform());
  engine::GameObject* other = world.CreateObject("Other");
  engine::GameObject* child = world.CreateObject("Child", &parent->transform());
  other->transform().SetLocalPosition(engine::Vector3(-4, 1, 9));
  other->transform().SetLocalEulerAngles(engine::Vector3(0, 90, 0));
  engine::Transform& t = child->transform();
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"nothing changed", [] {}},
      {"parent moved", [&] { parent->transform().SetLocalPosition(engine::Vector3(3, 0, -2)); }},
      {"parent turned", [&] { parent->transform().SetLocalEulerAngles(engine::Vector3(0, 30, 10)); }},
      {"parent scaled", [&] { parent->transform().SetLocalScale(engine::Vector3(2, 0.5f, 3)); }},
      {"grandparent moved", [&] { root->transform().SetLocalPosition(engine::Vector3(0, 5, 7)); }},
      {"grandparent set in world space", [&] { root->transform().SetPosition(engine::Vector3(1, 1, 1)); }},
      {"moved under another parent", [&] { t.SetParent(&other->transform()); }},
      {"new parent moved", [&] { other->transform().SetLocalPosition(engine::Vector3(8, 0, 0)); }},
      {"moved to the scene root", [&] { t.SetParent(nullptr); }},
      {"moved back", [&] { t.SetParent(&parent->transform()); }},
  };
  int n = 0;
  for (const Step& s : steps) {
    // Asked before the change, so an inverse is kept from before it.
    t.SetPosition(engine::Vector3(0.25f * static_cast<float>(n), 1, 2));
    s.change();
    const engine::Vector3 target(1.5f + static_cast<float>(n), -2, 0.75f);
    t.SetPosition(target);
    const engine::Vector3 expected =
        t.parent() ? engine::Vector3(glm::inverse(t.parent()->localToWorldMatrix()) * engine::Vector4(target, 1)) : target;
    EXPECT_EQ(t.localPosition(), expected) << s.what;
    EXPECT_NEAR(glm::length(t.position() - target), 0, 1e-4f) << s.what;
    EXPECT_EQ(t.InverseTransformPoint(target), engine::Vector3(glm::inverse(t.localToWorldMatrix()) * engine::Vector4(target, 1)))
        << s.what;
    ++n;
  }
}

}  // namespace
