// Scene files: loading, references, templates and the messages for bad input.
#include <gtest/gtest.h>

#include "tests/AssetFolderTest.h"

#include <filesystem>
#include <fstream>

#include "engine/FieldCodecs.h"
#include "engine/Physics.h"
#include "engine/Template.h"
#include "engine/World.h"

namespace {

class Target : public engine::Component {
 public:
  int count = 0;
  float speed = 1.5f;
  std::string label = "x";
  engine::Ref<engine::GameObject> other;
  engine::Ref<Target> peer;
  engine::TemplateRef spawn;
  std::vector<int> numbers;
  // The quoted names are the keys a scene file must use, and the member pointer fixes the type
  // that is accepted. A key missing from this list is reported as an unknown field, so a new
  // member needs an entry here before a file can set it.
  static void Reflect(engine::Fields<Target>& f) {
    f.Field("count", &Target::count)
        .Field("speed", &Target::speed)
        .Field("label", &Target::label)
        .Field("other", &Target::other)
        .Field("peer", &Target::peer)
        .Field("spawn", &Target::spawn)
        .Field("numbers", &Target::numbers);
  }
};
// Puts the class in the registry under the name that files give as "type"; without it "Target"
// would be an unknown component.
CROWDIG_REGISTER_AT_START(Target);

class SceneFiles : public crowdig_test::AssetFolderTest {};

TEST_F(SceneFiles, LoadsHierarchyFieldsAndForwardReferences) {
  // Root names #leaf before the reader has come to that object, two levels further down, so the
  // reference can only be resolved once the leaf exists.
  Write("scenes/a.json", R"({"objects": [
    {"name": "Root", "id": "root", "tag": "Player", "position": [1, 2, 3], "components": [
      {"type": "Target", "count": 4, "label": "hello", "other": "#leaf", "peer": "#leaf", "numbers": [3, 1, 2]}],
     "children": [{"name": "Mid", "children": [{"name": "Leaf", "id": "leaf", "components": [{"type": "Target"}]}]}]}]})");
  engine::World w(dir());
  w.SetSceneList({"scenes/a.json"});
  w.LoadSceneNow(0);
  engine::GameObject* root = w.FindByPath("Root");
  ASSERT_NE(root, nullptr);
  auto* t = root->GetComponent<Target>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 4);
  EXPECT_FLOAT_EQ(t->speed, 1.5f);  // not in the file: keeps its default
  EXPECT_EQ(t->label, "hello");
  EXPECT_EQ(t->numbers, (std::vector<int>{3, 1, 2}));
  engine::GameObject* leaf = w.FindByPath("Root/Mid/Leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(t->other.get(), leaf);
  // The same id serves both fields: other takes the object itself, peer the Target component found
  // on it.
  EXPECT_EQ(t->peer.get(), leaf->GetComponent<Target>());
  EXPECT_EQ(w.FindWithTag("Player"), root);
  // Neither Mid nor Leaf has a position in the file, so the leaf stands where Root does:
  // position() is the world position and not the local offset, which would be zero.
  EXPECT_EQ(leaf->transform().position(), engine::Vector3(1, 2, 3));
}

// Every broken file names the file, the object path and what to fix.
TEST_F(SceneFiles, BadInputIsReportedWithFileObjectAndField) {
  struct Case {
    const char* what;
    const char* scene;
    const char* expected;
  } cases[] = {
      {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "scenes/bad.json: object A: unknown component \"Nope\""},
      {"unknown field", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Target", "cuont": 1}]}]}]})",
       "scenes/bad.json: object A/B: Target: unknown field \"cuont\""},
      {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Target", "count": "three"}]}]})",
       "scenes/bad.json: object A: Target.count: expected an integer"},
      {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Target", "other": "#ghost"}]}]})",
       "scenes/bad.json: object A: Target.other: no object with id \"#ghost\""},
      {"missing component on target", R"({"objects": [{"name": "A", "components": [{"type": "Target", "peer": "#b"}]}, {"name": "B", "id": "b"}]})",
       "has no Target component"},
      {"missing template", R"({"objects": [{"name": "A", "components": [{"type": "Target", "spawn": "@templates/none.json"}]}]})",
       "templates/none.json: cannot open the file"},
      {"not json", R"({"objects": [)", "scenes/bad.json: not valid JSON"},
      {"template placing itself", R"({"objects": [{"name": "A", "template": "@templates/loop.json"}]})",
       "templates/loop.json: object Loop/Again: \"template\": templates/loop.json is placed inside itself (templates/loop.json > templates/loop.json)"},
      {"templates placing each other", R"({"objects": [{"name": "A", "template": "@templates/ping.json"}]})",
       "templates/ping.json: object Ping/To: \"template\": template could not be loaded: templates/ping.json: object Pong/Ping/To: "
       "\"template\": templates/pong.json is placed inside itself (templates/pong.json > templates/ping.json > templates/pong.json)"},
  };
  Write("templates/loop.json", R"({"template": {"name": "Loop", "children": [{"name": "Again", "template": "@templates/loop.json"}]}})");
  Write("templates/ping.json", R"({"template": {"name": "Ping", "children": [{"name": "To", "template": "@templates/pong.json"}]}})");
  // Ping and pong place each other, so the guard has to look at the chain of templates being
  // loaded and not just at the direct parent. The expected chain, pong > ping > pong, begins and
  // ends with the template that repeats.
  Write("templates/pong.json", R"({"template": {"name": "Pong", "children": [{"name": "Back", "template": "@templates/ping.json"}]}})");
  for (const Case& c : cases) {
    Write("scenes/bad.json", c.scene);
    engine::World w(dir());
    w.SetSceneList({"scenes/bad.json"});
    try {
      w.LoadSceneNow(0);
      ADD_FAILURE() << c.what << ": loaded without complaint";
    } catch (const engine::SceneLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.what << ": got " << e.what();
    }
    // Checked after the catch: a load that fails part-way must leave no objects behind, including
    // those that were read before the bad entry.
    EXPECT_TRUE(w.roots().empty()) << c.what << ": something half-loaded stayed";
  }
}

TEST_F(SceneFiles, TemplatesCopyWithTheirOwnReferences) {
  Write("templates/pair.json", R"({"template": {"name": "Pair", "components": [{"type": "Target", "other": "#kid"}],
    "children": [{"name": "Kid", "id": "kid"}]}})");
  Write("scenes/a.json", R"({"objects": [{"name": "Spawner", "components": [{"type": "Target", "spawn": "@templates/pair.json"}]}]})");
  engine::World w(dir());
  w.SetSceneList({"scenes/a.json"});
  w.LoadSceneNow(0);
  auto* spawner = w.FindByPath("Spawner")->GetComponent<Target>();
  ASSERT_TRUE(spawner->spawn);
  engine::GameObject* a = w.Instantiate(spawner->spawn, &w.FindByPath("Spawner")->transform());
  engine::GameObject* b = w.Instantiate(spawner->spawn, engine::Vector3(5, 0, 0), engine::Quaternion(1, 0, 0, 0));
  EXPECT_EQ(a->transform().parent(), &w.FindByPath("Spawner")->transform());
  EXPECT_EQ(b->transform().position(), engine::Vector3(5, 0, 0));
  // Each copy's reference points into that copy, not into the other.
  EXPECT_EQ(a->GetComponent<Target>()->other.get(), &a->transform().GetChild(0)->gameObject());
  EXPECT_EQ(b->GetComponent<Target>()->other.get(), &b->transform().GetChild(0)->gameObject());
}

// Notes where it stood when it woke.
class WakePlace : public engine::Component {
 public:
  // Start values that no expected result can match. The zero quaternion gives a dot product of 0
  // with any rotation, so a missing Awake fails the check.
  engine::Vector3 at{-1, -1, -1};
  engine::Quaternion facing{0, 0, 0, 0};
  void Awake() override {
    at = transform().position();
    facing = transform().rotation();
  }
};
CROWDIG_REGISTER_AT_START(WakePlace);

// A copy placed at a point wakes there: effects that burst in Awake must not
// burst at the origin and then move.
TEST_F(SceneFiles, PlacedCopiesWakeWhereTheyArePut) {
  Write("templates/puff.json", R"({"template": {"name": "Puff", "position": [0, 9, 0], "components": [{"type": "WakePlace"}]}})");
  Write("scenes/a.json", R"({"objects": [{"name": "Spawner", "position": [1, 0, 0],
    "components": [{"type": "Target", "spawn": "@templates/puff.json"}]}]})");
  engine::World w(dir());
  w.SetSceneList({"scenes/a.json"});
  w.LoadSceneNow(0);
  engine::GameObject* spawner = w.FindByPath("Spawner");
  const engine::Quaternion turn = engine::QuaternionFromEuler(engine::Vector3(0, 90, 0));
  struct Case {
    const char* what;
    engine::Transform* parent;
  } cases[] = {{"at the root", nullptr}, {"under a moved parent", &spawner->transform()}};
  for (const Case& c : cases) {
    // The point is in world space even with a parent. The spawner stands at (1, 0, 0), so the
    // copy's local position has to become (2, 4, 5); if the point were taken as local, it would
    // wake at (4, 4, 5) and miss by 1.
    engine::GameObject* copy = w.Instantiate(spawner->GetComponent<Target>()->spawn, engine::Vector3(3, 4, 5), turn, c.parent);
    const auto* woke = copy->GetComponent<WakePlace>();
    EXPECT_LT(glm::length(woke->at - engine::Vector3(3, 4, 5)), 1e-5f) << c.what;
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped before comparing.
    EXPECT_GT(std::abs(glm::dot(woke->facing, turn)), 0.9999f) << c.what;
  }
}

// Counts its moments so a test can tell every copied object came alive once.
class Moments : public engine::Component {
 public:
  // Static, because the count is read after the components that raised it are gone; the other two
  // belong to each instance.
  static inline int destroyed = 0;
  int awoken = 0, started = 0;
  void Awake() override { ++awoken; }
  void Start() override { ++started; }
  void OnDestroy() override { ++destroyed; }
};
CROWDIG_REGISTER_AT_START(Moments);

// A scene entry placed from a template keeps the template's whole tree: the
// children and grandchildren live as long as the copy (ASan reports any read
// of a freed one), sit under the entry's placement, and get their moments.
TEST_F(SceneFiles, PlacedTemplatesKeepTheirChildrenAndGrandchildren) {
  Write("templates/pair.json", R"({"template": {"name": "Pair", "components": [{"type": "Moments"}, {"type": "Target", "other": "#leaf"}],
    "children": [{"name": "Kid", "position": [0, 1, 0], "components": [{"type": "Moments"}],
      "children": [{"name": "Leaf", "id": "leaf", "position": [0, 0, 2], "components": [{"type": "Moments"}]}]}]}})");
  // A template whose child is itself placed from a template.
  Write("templates/outer.json", R"({"template": {"name": "Outer", "components": [{"type": "Moments"}],
    "children": [{"name": "Inner", "template": "@templates/pair.json", "position": [10, 0, 0]}]}})");
  // leafPosition is the sum of the offsets along the path: (1, 2, 3) for the placement, (0, 1, 0)
  // for Kid and (0, 0, 2) for Leaf give (1, 3, 5). Holder adds (0, 0, 1) and Inner adds (10, 0,
  // 0). objects counts the Moments components: three in pair.json, plus one on Outer; Holder has
  // none.
  struct Case {
    const char* what;
    const char* scene;
    const char* leafPath;
    engine::Vector3 leafPosition;
    int objects;
  } cases[] = {
      {"placed at the root", R"({"objects": [{"name": "Placed", "template": "@templates/pair.json", "position": [1, 2, 3]}]})",
       "Placed/Kid/Leaf", {1, 3, 5}, 3},
      {"placed as a child", R"({"objects": [{"name": "Holder", "position": [0, 0, 1], "children": [
         {"name": "Placed", "template": "@templates/pair.json", "position": [1, 2, 3]}]}]})",
       "Holder/Placed/Kid/Leaf", {1, 3, 6}, 3},
      {"template inside a template", R"({"objects": [{"name": "Placed", "template": "@templates/outer.json", "position": [1, 2, 3]}]})",
       "Placed/Inner/Kid/Leaf", {11, 3, 5}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("scenes/a.json", c.scene);
    Write("scenes/empty.json", R"({"objects": []})");
    engine::World w(dir());
    w.SetSceneList({"scenes/a.json", "scenes/empty.json"});
    w.LoadSceneNow(0);
    engine::GameObject* leaf = w.FindByPath(c.leafPath);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->transform().position(), c.leafPosition);
    // The template's own reference points at this copy's leaf.
    engine::GameObject* pairRoot = &leaf->transform().parent()->parent()->gameObject();
    // In the nested case this is Inner, not Placed, since Leaf is two levels below the root of
    // pair.json wherever that lands.
    EXPECT_EQ(pairRoot->GetComponent<Target>()->other.get(), leaf);
    w.Tick(1.0f / 60);
    // Refs and not plain pointers, because they are tested again after their targets are
    // destroyed, when they must turn false.
    std::vector<engine::Ref<Moments>> moments;
    for (engine::GameObject* r : w.roots())
      for (Moments* m : r->GetComponentsInChildren<Moments>(true)) moments.emplace_back(m);
    ASSERT_EQ(moments.size(), static_cast<size_t>(c.objects));
    for (const auto& m : moments) {
      EXPECT_EQ(m->awoken, 1) << m->gameObject().Path();
      EXPECT_EQ(m->started, 1) << m->gameObject().Path();
    }
    // Destroying the placed copy takes the whole tree; unloading is clean too.
    Moments::destroyed = 0;
    // The leaf's parent is Kid, so two of the Moments go here and the copy's root stays. The
    // destruction is expected to be complete after the tick that follows.
    w.Destroy(&leaf->transform().parent()->gameObject());
    w.Tick(1.0f / 60);
    EXPECT_EQ(Moments::destroyed, 2) << "the kid and the leaf go together";
    EXPECT_EQ(w.FindByPath(c.leafPath), nullptr);
    w.LoadSceneNow(1);
    // Loading the empty scene removes what was left: 2 + 1 makes 3 for the plain pair, 2 + 2 makes
    // 4 for the nested one.
    EXPECT_EQ(Moments::destroyed, c.objects);
    for (const auto& m : moments) EXPECT_FALSE(m);
  }
}

TEST_F(SceneFiles, SceneLoadReplacesOpenScenesButKeepsSurvivors) {
  Write("scenes/a.json", R"({"objects": [{"name": "Keep"}, {"name": "Drop"}]})");
  Write("scenes/b.json", R"({"objects": [{"name": "Fresh"}]})");
  engine::World w(dir());
  w.SetSceneList({"scenes/a.json", "scenes/b.json"});
  w.LoadSceneNow(0);
  engine::Ref<engine::GameObject> keep = w.FindByPath("Keep");
  engine::Ref<engine::GameObject> drop = w.FindByPath("Drop");
  w.DontDestroyOnLoad(keep.get());
  w.LoadScene(1);
  EXPECT_TRUE(drop) << "the load waits for the end of the frame";
  w.Tick(1.0f / 60);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(drop);
  EXPECT_NE(w.FindByPath("Fresh"), nullptr);
  EXPECT_EQ(w.activeSceneIndex(), 1);
}

// Sensor contacts: exactly one enter and one exit per crossing.
TEST(Triggers, OneEnterAndOneExitPerCrossing) {
  struct Counter : engine::Component {
    int enters = 0, exits = 0;
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
    void OnTriggerExit(engine::Collider&) override { ++exits; }
  };
  engine::World w;
  engine::GameObject* mover = w.CreateObject("Mover");
  mover->AddComponent<engine::Rigidbody>();
  mover->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  auto* counter = mover->AddComponent<Counter>();
  engine::GameObject* gate = w.CreateObject("Gate");
  auto* box = gate->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {4, 4, 1};
  gate->transform().SetPosition({0, 0, 5});
  auto* rb = mover->GetComponent<engine::Rigidbody>();
  // The gate is 1 deep and centred on z = 5, so it spans 4.5 to 5.5, and a sphere of radius 0.5
  // touches it while its centre is between 4 and 6. From the origin, 120 steps of 0.1 take the
  // mover to z = 12, through the gate and well out of it.
  for (int step = 0; step < 120; ++step) {
    rb->MovePosition(mover->transform().position() + engine::Vector3(0, 0, 0.1f));
    w.Tick(engine::World::kFixedDeltaTime);
  }
  EXPECT_EQ(counter->enters, 1);
  EXPECT_EQ(counter->exits, 1);
  // Back through the gate, then deactivating it while inside ends the contact once.
  for (int step = 0; step < 75; ++step) {
    // From 12, 75 steps back end at z = 4.5, inside the 4 to 6 range: the second enter has
    // happened, and no second exit yet.
    rb->MovePosition(mover->transform().position() - engine::Vector3(0, 0, 0.1f));
    w.Tick(engine::World::kFixedDeltaTime);
  }
  EXPECT_EQ(counter->enters, 2);
  // The mover is given no further move, so the deactivation is what ends the contact, and the exit
  // is expected on the next tick.
  gate->SetActive(false);
  w.Tick(engine::World::kFixedDeltaTime);
  EXPECT_EQ(counter->exits, 2);
}

}  // namespace

namespace {

// A delayed destroy of something that went earlier with its parent must not
// touch the freed object (ASan catches it) nor destroy whatever took its place.
TEST(DeferredDestroy, DelayedTargetsThatAreAlreadyGoneAreSkipped) {
  engine::World w;
  engine::GameObject* parent = w.CreateObject("Parent");
  engine::GameObject* child = w.CreateObject("Child", &parent->transform());
  auto* probe = child->AddComponent<Target>();
  // Three requests are made for overlapping targets: the component at 0.5 s, its object at 1 s and
  // the parent with no delay. The first tick removes the parent with its child, so the two delayed
  // requests outlive what they were made for.
  w.Destroy(probe, 0.5f);
  w.Destroy(child, 1.0f);
  w.Destroy(parent);
  w.Tick(1.0f / 60);
  EXPECT_EQ(w.FindByPath("Parent"), nullptr);
  // Created once the others are gone, so it may be given the memory they had; a request that kept
  // only an address could then hit it.
  engine::GameObject* fresh = w.CreateObject("Fresh");
  // 90 ticks of 1/60 s make 1.5 s, past both delays, so both stale requests have come due.
  for (int i = 0; i < 90; ++i) w.Tick(1.0f / 60);
  EXPECT_EQ(w.FindByPath("Fresh"), fresh);
}

}  // namespace
