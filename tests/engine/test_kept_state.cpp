// What the world keeps between questions (the active-in-hierarchy flag, world
// matrices, lookups by type, the list of components waiting for Start) must
// follow every change at once.
#include <gtest/gtest.h>

#include <functional>
#include <random>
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

// Seeded random edits of a small forest, each followed by questions about a
// few objects (so matrices and flags get kept in between): every kept world
// matrix must equal the product of local matrices walked from the root, and
// every component's isActiveAndEnabled what the parents' flags say now.
bool ActiveByWalk(const engine::GameObject& go) {
  for (const engine::Transform* t = &go.transform(); t; t = t->parent())
    if (!t->gameObject().activeSelf()) return false;
  return true;
}
engine::Matrix4 WorldByWalk(const engine::Transform& t) {
  return t.parent() ? WorldByWalk(*t.parent()) * t.localMatrix() : t.localMatrix();
}
// The same walk in double precision: the yardstick for rounding.
glm::dvec3 PointByWalkInDoubles(const engine::Transform& t, glm::dvec3 p) {
  for (const engine::Transform* u = &t; u; u = u->parent()) {
    const glm::dquat q(u->localRotation());
    p = glm::dvec3(u->localPosition()) + q * (glm::dvec3(u->localScale()) * p);
  }
  return p;
}
engine::Vector3 ScaleByWalk(const engine::Transform& t) {
  return t.parent() ? ScaleByWalk(*t.parent()) * t.localScale() : t.localScale();
}

TEST_F(KeptState, KeptMatricesAndFlagsEqualAFreshWalkAfterRandomEdits) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    auto unit = [&] { return static_cast<float>(rng() % 2001) / 1000.0f - 1.0f; };
    std::vector<engine::GameObject*> objs;
    std::vector<Counter*> comps;
    for (int i = 0; i < 12; ++i) {
      engine::Transform* parent = objs.empty() || pick(3) == 0 ? nullptr : &objs[pick(objs.size())]->transform();
      objs.push_back(world.CreateObject("O" + std::to_string(i), parent));
      comps.push_back(objs.back()->AddComponent<Counter>());
    }
    for (int step = 0; step < 400; ++step) {
      engine::GameObject* go = objs[pick(objs.size())];
      engine::Transform& t = go->transform();
      const engine::Vector3 v(unit() * 4, unit() * 4, unit() * 4);
      std::string what;
      switch (pick(9)) {
        case 0: t.SetLocalPosition(v); what = "local position"; break;
        case 1: t.SetLocalEulerAngles(v * 45.0f); what = "local turn"; break;
        case 2: t.SetLocalScale(engine::Vector3(1) + 0.5f * v); what = "local scale"; break;
        case 3: t.SetPosition(v); what = "world position"; break;
        case 4: t.SetRotation(engine::QuaternionFromEuler(v * 30.0f)); what = "world turn"; break;
        case 5: {
          engine::GameObject* to = objs[pick(objs.size())];
          what = "reparent";
          if (to == go || to->transform().IsChildOf(&t)) t.SetParent(nullptr, pick(2) == 0);
          else t.SetParent(&to->transform(), pick(2) == 0);
          break;
        }
        case 6: go->SetActive(!go->activeSelf()); what = "shown/hidden"; break;
        case 7: comps[pick(comps.size())]->SetEnabled(pick(2) == 0); what = "enabled"; break;
        default: what = "nothing"; break;
      }
      // A few questions, so some answers are kept into the next edit.
      for (int q = 0; q < 3; ++q) {
        const size_t i = pick(objs.size());
        (void)objs[i]->transform().localToWorldMatrix();
        (void)comps[i]->isActiveAndEnabled();
      }
      for (size_t i = 0; i < objs.size(); ++i) {
        ASSERT_EQ(objs[i]->transform().localToWorldMatrix(), WorldByWalk(objs[i]->transform()))
            << "seed " << seed << " step " << step << " after " << what << ": " << objs[i]->name();
        ASSERT_EQ(comps[i]->isActiveAndEnabled(), comps[i]->enabled() && ActiveByWalk(*objs[i]))
            << "seed " << seed << " step " << step << " after " << what << ": " << objs[i]->name();
        const engine::Transform& ti = objs[i]->transform();
        ASSERT_EQ(ti.lossyScale(), ScaleByWalk(ti)) << "seed " << seed << " step " << step << " after " << what << ": " << objs[i]->name();
        // The way round through the parent is as close to the true point as
        // the kept matrix is (the random scales come near 0, where both round
        // far off).
        const engine::Vector3 p(0.3f, -0.2f, 0.5f);
        const glm::dvec3 truth = PointByWalkInDoubles(ti, glm::dvec3(p));
        const double kept = glm::length(glm::dvec3(ti.TransformPoint(p)) - truth);
        const double around = glm::length(glm::dvec3(ti.TransformPointFromParent(p)) - truth);
        ASSERT_LE(around, 4 * kept + 1e-5 * (1 + glm::length(truth)))
            << "seed " << seed << " step " << step << " after " << what << ": " << objs[i]->name();
      }
    }
    for (engine::GameObject* go : objs) world.Destroy(go);
    world.Tick(0.02f);
  }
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
