// What the world keeps between questions (the active-in-hierarchy flag, world
// matrices, lookups by type, the list of components waiting for Start) must
// follow every change at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "engine/World.h"

namespace {

class Counter : public engine::Component {
 public:
  int starts = 0;
  void Start() override { ++starts; }
};

// Not a component: a lookup by an interface goes through a second base.
struct Tappable {
  virtual ~Tappable() = default;
  virtual int Tap() = 0;
};
class TapTarget : public engine::Component, public Tappable {
 public:
  int Tap() override { return 7; }
};

// A registered type whose Update comes from an unregistered base.
class BaseUpdater : public engine::Component {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};
class DerivedUpdater : public BaseUpdater {};
CROWDIG_REGISTER_AT_START(DerivedUpdater);
static_assert(engine::MomentsOf<DerivedUpdater>() == engine::kMomentUpdate);
static_assert(engine::MomentsOf<engine::SphereCollider>() == 0);

class KeptState : public ::testing::Test {
 protected:
  engine::World world;
};

TEST_F(KeptState, ActiveInHierarchyFollowsEveryChange) {
  engine::GameObject* a = world.CreateObject("A");
  engine::GameObject* b = world.CreateObject("B", &a->transform());
  engine::GameObject* c = world.CreateObject("C", &b->transform());
  engine::GameObject* off = world.CreateObject("Off");
  off->SetActive(false);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool c;
  };
  const std::vector<Step> steps = {
      {"all shown", [] {}, true},
      {"grandparent hidden", [&] { a->SetActive(false); }, false},
      {"grandparent shown", [&] { a->SetActive(true); }, true},
      {"moved under a hidden root", [&] { c->transform().SetParent(&off->transform()); }, false},
      {"that root shown", [&] { off->SetActive(true); }, true},
      {"moved back under a hidden parent", [&] { b->SetActive(false); c->transform().SetParent(&b->transform()); }, false},
      {"moved to the scene root", [&] { c->transform().SetParent(nullptr); }, true},
  };
  for (const Step& s : steps) {
    (void)c->activeInHierarchy();  // asked before the change, so the flag is kept
    s.change();
    EXPECT_EQ(c->activeInHierarchy(), s.c) << s.what;
  }
}

TEST_F(KeptState, WorldPlacementFollowsParentsAndReparenting) {
  engine::GameObject* a = world.CreateObject("A");
  engine::GameObject* b = world.CreateObject("B", &a->transform());
  engine::GameObject* other = world.CreateObject("Other");
  b->transform().SetLocalPosition(engine::Vector3(1, 0, 0));
  EXPECT_EQ(b->transform().position(), engine::Vector3(1, 0, 0));
  a->transform().SetLocalPosition(engine::Vector3(0, 0, 5));
  EXPECT_EQ(b->transform().position(), engine::Vector3(1, 0, 5));
  a->transform().SetLocalScale(engine::Vector3(2));
  EXPECT_EQ(b->transform().position(), engine::Vector3(2, 0, 5));
  other->transform().SetLocalPosition(engine::Vector3(0, 3, 0));
  b->transform().SetParent(&other->transform(), false);
  EXPECT_EQ(b->transform().position(), engine::Vector3(1, 3, 0));
  // Two levels: a grandparent's move reaches the grandchild.
  engine::GameObject* c = world.CreateObject("C", &b->transform());
  EXPECT_EQ(c->transform().position(), engine::Vector3(1, 3, 0));
  other->transform().SetPosition(engine::Vector3(0, 0, 0));
  EXPECT_EQ(c->transform().position(), engine::Vector3(1, 0, 0));
}

TEST_F(KeptState, LookupsByTypeSeeBasesAndSecondBases) {
  engine::GameObject* go = world.CreateObject("G");
  auto* sphere = go->AddComponent<engine::SphereCollider>();
  auto* target = go->AddComponent<TapTarget>();
  // Asked twice: the second answer comes from what the first one kept.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(go->GetComponent<engine::Collider>(), sphere);
    EXPECT_EQ(go->GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(go->GetComponents<engine::Component>().size(), 2u);
    Tappable* t = go->GetComponent<Tappable>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, static_cast<Tappable*>(target));
    EXPECT_EQ(t->Tap(), 7);
  }
}

TEST_F(KeptState, ComponentsWaitingForStartStartOnceWhenShownAndNeverWhenDestroyed) {
  engine::GameObject* shown = world.CreateObject("Shown");
  engine::GameObject* hidden = world.CreateObject("Hidden");
  engine::GameObject* doomed = world.CreateObject("Doomed");
  auto* a = shown->AddComponent<Counter>();
  auto* b = hidden->AddComponent<Counter>();
  doomed->AddComponent<Counter>();
  hidden->SetActive(false);
  engine::Ref<engine::GameObject> doomedRef(doomed);
  world.Destroy(doomed);
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_EQ(a->starts, 1);
  EXPECT_EQ(b->starts, 0);
  EXPECT_EQ(doomedRef.get(), nullptr);
  hidden->SetActive(true);
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_EQ(b->starts, 1);
}

TEST_F(KeptState, PassesSkipOnlyTheMomentsATypeLeavesAlone) {
  auto* u = world.CreateObject("U")->AddComponent<DerivedUpdater>();
  world.Tick(0.01f);
  world.Tick(0.01f);
  EXPECT_EQ(u->updates, 2);
}

}  // namespace
