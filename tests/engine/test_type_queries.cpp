// Type queries answered from the world's per-type lists: the same answers a
// walk of the tree gives, whatever was hidden, disabled or destroyed.
#include <gtest/gtest.h>

#include "engine/World.h"

namespace {

// Compares FindObjectOfType, FindObjectsOfType and ComponentsOfType with the answers expected from
// walking the object tree. The tests build a small World, change visibility, order or membership,
// and ask again, so a stale kept list shows as a wrong or misplaced pointer. Queries for Probe
// must also return its subclass, and destroyed components must drop out before the Tick that
// sweeps them.
class Probe : public engine::Component {};
// Derived so that a query for Probe has to match by base class as well as by exact type.
class LoudProbe : public Probe {};
class Finder : public engine::Component {
 public:
  Probe* seen = nullptr;
  // Stores what the query sees during waking, so the test can inspect it afterwards.
  void Awake() override { seen = engine::World::Current().FindObjectOfType<Probe>(); }
};

TEST(TypeQueries, AnswerWhatATreeWalkFinds) {
  const struct {
    const char* what;
    bool hidden, disabled, destroyed;
    bool found;
  } cases[] = {
      {"a plain one", false, false, false, true},
      {"on a hidden object", true, false, false, false},
      {"disabled", false, true, false, false},
      {"being destroyed", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::World w;
    engine::GameObject* go = w.CreateObject("p");
    Probe* p = go->AddComponent<LoudProbe>();
    if (c.hidden) go->SetActive(false);
    if (c.disabled) p->SetEnabled(false);
    // No Tick follows, so the component still awaits its sweep while the queries run and must
    // already be left out.
    if (c.destroyed) w.Destroy(p);
    EXPECT_EQ(w.FindObjectOfType<Probe>(), c.found ? p : nullptr);
    // Disabled components are listed, as a walk lists them.
    const bool listed = !c.hidden && !c.destroyed;
    // The two queries differ for a disabled component: the single lookup gives null, while the
    // list still has one entry.
    EXPECT_EQ(w.FindObjectsOfType<Probe>().size(), listed ? 1u : 0u);
    std::vector<Probe*> all;
    w.ComponentsOfType(all);
    EXPECT_EQ(all.size(), listed ? 1u : 0u);
  }
}

TEST(TypeQueries, ManyKeepTreeOrderAndARemovedOneLeavesTheRest) {
  engine::World w;
  engine::GameObject* a = w.CreateObject("a");
  engine::GameObject* b = w.CreateObject("b");
  engine::GameObject* c = w.CreateObject("c", &a->transform());  // under a: found before b
  // Components are added in the order b, a, c, but the expected answer is a, c, b: parent, then
  // its child, then the next root. Order of creation therefore cannot pass for tree order.
  Probe* pb = b->AddComponent<Probe>();
  Probe* pa = a->AddComponent<LoudProbe>();
  Probe* pc = c->AddComponent<Probe>();
  EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{pa, pc, pb}));
  EXPECT_EQ(w.FindObjectOfType<Probe>(), pa);
  w.Destroy(pb);
  // The Tick completes the removal of pb before pa goes, so each removal is applied to an already
  // changed list.
  w.Tick(0.01f);
  w.Destroy(pa);
  w.Tick(0.01f);
  EXPECT_EQ(w.FindObjectsOfType<Probe>(), (std::vector<Probe*>{pc}));
  std::vector<Probe*> all;
  w.ComponentsOfType(all);
  EXPECT_EQ(all, (std::vector<Probe*>{pc}));
  // pa was the one LoudProbe, so the subclass list must be empty while the Probe list keeps pc.
  std::vector<LoudProbe*> loud;
  w.ComponentsOfType(loud);
  EXPECT_TRUE(loud.empty());
}

TEST(TypeQueries, AKeptAnswerFollowsEveryChangeOfTheTree) {
  engine::World w;
  engine::GameObject* parent = w.CreateObject("parent");
  engine::GameObject* a = w.CreateObject("a", &parent->transform());
  engine::GameObject* b = w.CreateObject("b", &parent->transform());
  Probe* pa = a->AddComponent<Probe>();
  Probe* pb = b->AddComponent<Probe>();
  std::vector<Probe*> found;
  auto ask = [&] {
    // The same vector is refilled on each call, so entries left over from an earlier answer would
    // show up in the comparison.
    w.FindObjectsOfType(found);
    return found;
  };
  EXPECT_EQ(ask(), (std::vector<Probe*>{pa, pb}));
  EXPECT_EQ(ask(), (std::vector<Probe*>{pa, pb}));  // kept
  // Only the sibling order changes. No component is added or removed, yet the kept answer must be
  // rebuilt.
  a->transform().SetAsLastSibling();
  EXPECT_EQ(ask(), (std::vector<Probe*>{pb, pa}));
  b->SetActive(false);
  EXPECT_EQ(ask(), (std::vector<Probe*>{pa}));
  b->SetActive(true);
  // Added last but expected first, because the parent comes before its children in the tree.
  Probe* pc = parent->AddComponent<Probe>();
  EXPECT_EQ(ask(), (std::vector<Probe*>{pc, pb, pa}));
  w.Destroy(pb);  // hidden at once, swept at the end of the pass
  EXPECT_EQ(ask(), (std::vector<Probe*>{pc, pa}));
  w.Tick(0.01f);
  EXPECT_EQ(ask(), (std::vector<Probe*>{pc, pa}));
}

TEST(TypeQueries, AnAwakeFindsAComponentAddedLaterInTheSameCopy) {
  engine::World w;
  engine::GameObject* holder = w.CreateObject("holder");
  // Hiding the holder first holds back Awake while both components are added. On a visible object
  // the finder could wake before the probe exists.
  holder->SetActive(false);
  Finder* f = holder->AddComponent<Finder>();
  Probe* p = holder->AddComponent<Probe>();
  holder->SetActive(true);  // both wake now, the finder first
  EXPECT_EQ(f->seen, p);
}

}  // namespace
