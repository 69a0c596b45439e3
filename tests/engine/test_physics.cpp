// Rigid-body moves against walls: a body that collides with static solids
// stops at them and slides along them; everything else passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Physics.h"
#include "engine/World.h"

namespace {

using engine::Vector3;

// Counts the contacts it is told about.
class ContactProbe : public engine::Component {
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  void OnTriggerExit(engine::Collider&) override { ++exits; }
};

class WallTest : public ::testing::Test {
 protected:
  // A wall 0.4 thick whose face toward -x is at x = faceX, long in z.
  engine::GameObject& Wall(bool trigger = false, bool withBody = false, float faceX = 3) {
    engine::GameObject* go = world_.CreateObject("Wall");
    go->transform().SetPosition(Vector3(faceX + 0.2f, 0, 0));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = Vector3(0.4f, 3, 100);
    box->isTrigger = trigger;
    if (withBody) go->AddComponent<engine::Rigidbody>();
    return *go;
  }
  // A trigger body of radius 0.5 (or a 1-unit box) at the origin.
  engine::Rigidbody& Body(bool collides = true, bool box = false, float radius = 0.5f) {
    engine::GameObject* go = world_.CreateObject("Body");
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->collideWithStatic = collides;
    if (box) {
      go->AddComponent<engine::BoxCollider>()->isTrigger = true;
    } else {
      auto* sphere = go->AddComponent<engine::SphereCollider>();
      sphere->isTrigger = true;
      sphere->radius = radius;
    }
    probe_ = go->AddComponent<ContactProbe>();
    return *rb;
  }
  Vector3 MoveTo(engine::Rigidbody& rb, Vector3 target) {
    rb.MovePosition(target);
    world_.physics().Step(engine::World::kFixedDeltaTime);
    return rb.transform().position();
  }

  engine::World world_;
  ContactProbe* probe_ = nullptr;
};

TEST_F(WallTest, BodiesStopAtStaticSolidsAndSlideAlongThem) {
  // The wall face is at x = 3; a body of half width 0.5 stops with its centre at 2.5.
  const struct {
    const char* what;
    bool collides, boxBody, triggerWall, wallBody;
    Vector3 target, expected;
  } cases[] = {
      {"straight into the wall", true, false, false, false, {2.8f, 0, 0}, {2.5f, 0, 0}},
      {"forward motion goes on along the wall", true, false, false, false, {2.8f, 0, 1}, {2.5f, 0, 1}},
      {"a move short of the wall", true, false, false, false, {2.2f, 0, 1}, {2.2f, 0, 1}},
      {"a box body stops the same", true, true, false, false, {2.8f, 0, 1}, {2.5f, 0, 1}},
      {"a move longer than the wall is thick", true, false, false, false, {6, 0, 0}, {2.5f, 0, 0}},
      {"a body that does not collide passes", false, false, false, false, {6, 0, 0}, {6, 0, 0}},
      {"a trigger wall is no wall", true, false, true, false, {6, 0, 0}, {6, 0, 0}},
      {"a wall with a rigid body is not static", true, false, false, true, {6, 0, 0}, {6, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject& wall = Wall(c.triggerWall, c.wallBody);
    engine::Rigidbody& rb = Body(c.collides, c.boxBody);
    const Vector3 at = MoveTo(rb, c.target);
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4f);
    world_.Destroy(&wall);
    world_.Destroy(&rb.gameObject());
    world_.Tick(0.001f);  // sweeps them
  }
}

TEST_F(WallTest, ABodyHeldAgainstAWallSlidesAndTouchesItOnce) {
  // The track's rail and the leader's volume: pushed out to just touching,
  // this pair measures a hair apart, and must still be in contact.
  Wall(false, false, 3.1f);
  engine::Rigidbody& rb = Body(true, false, 0.45f);
  // Steering hard into the wall for a while, as a held joystick does.
  for (int i = 0; i < 200; ++i) {
    const Vector3 p = rb.transform().position();
    MoveTo(rb, p + Vector3(0.6f, 0, 1) * 0.12f);
  }
  const Vector3 p = rb.transform().position();
  EXPECT_NEAR(p.x, 2.65f, 1e-4f);
  EXPECT_NEAR(p.z, 200 * 0.12f, 1e-3f);
  EXPECT_EQ(probe_->enters, 1);
  EXPECT_EQ(probe_->exits, 0);
  MoveTo(rb, p + Vector3(-1, 0, 0));
  EXPECT_EQ(probe_->exits, 1) << "steering away leaves the wall";
}

TEST_F(WallTest, ACornerHoldsOnBothSides) {
  Wall();
  engine::GameObject* end = world_.CreateObject("End");
  end->transform().SetPosition(Vector3(0, 0, 3.2f));
  end->AddComponent<engine::BoxCollider>()->size = Vector3(100, 3, 0.4f);
  engine::Rigidbody& rb = Body();
  const Vector3 at = MoveTo(rb, Vector3(2.9f, 0, 2.9f));
  EXPECT_NEAR(at.x, 2.5f, 1e-4f);
  EXPECT_NEAR(at.z, 2.5f, 1e-4f);
}

// Two overlapping trigger bodies: in contact unless either opts out of
// contacts with bodies; a static trigger still reaches an opted-out body.
TEST(BodyContacts, AnOptedOutColliderHasNoContactsWithBodiesOnly) {
  const struct {
    bool a, b;
    int enters;
  } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
    engine::World world;
    auto body = [&](bool contacts) {
      engine::GameObject* go = world.CreateObject("Body");
      go->AddComponent<engine::Rigidbody>();
      auto* s = go->AddComponent<engine::SphereCollider>();
      s->isTrigger = true;
      s->bodyContacts = contacts;
      return go->AddComponent<ContactProbe>();
    };
    ContactProbe* a = body(c.a);
    body(c.b);
    engine::GameObject* zone = world.CreateObject("Zone");
    zone->AddComponent<engine::BoxCollider>()->isTrigger = true;
    world.Tick(engine::World::kFixedDeltaTime);
    EXPECT_EQ(a->enters, c.enters + 1);  // the other body, and the static zone always
  }
}

// The contact search against every pair tried one by one: seeded scenes of
// spheres and boxes (turned, scaled, nested under bodies, some huge, some
// spread far apart), stepped with random moves, switches and removals. The
// events delivered must be exactly those of the all-pairs result, in its
// order: exits, then enters, each pair by the creation order of its
// colliders, the earlier collider's object told first.
class ContactLog : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(engine::Collider& other) override { log->push_back("enter " + gameObject().name() + " " + other.gameObject().name()); }
  void OnTriggerExit(engine::Collider& other) override { log->push_back("exit " + gameObject().name() + " " + other.gameObject().name()); }
};

TEST(ContactSearch, DeliversWhatEveryPairTriedInTurnFinds) {
  const struct {
    const char* what;
    int colliders;
    float width, length;  // the area they are strewn over, in x and z
    int huge;             // boxes across the whole area
    float still = 0;      // the chance that a step changes nothing
  } scenes[] = {
      {"a runway", 80, 8, 60, 0},
      {"a packed crowd", 120, 3, 3, 0},
      {"huge boxes among small ones", 60, 8, 40, 3},
      {"spread far apart", 60, 2000, 50000, 1},
      // Steps that find what the step before found, between changes.
      {"mostly standing", 80, 6, 20, 1, 0.6f},
  };
  for (const auto& scene : scenes)
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string(scene.what) + ", seed " + std::to_string(seed));
      std::mt19937 rng(seed);
      auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f; };
      auto chance = [&](float p) { return uniform(0, 1) < p; };
      auto somewhere = [&] { return Vector3(uniform(-scene.width / 2, scene.width / 2), uniform(-1, 1), uniform(0, scene.length)); };

      engine::World world;
      std::vector<std::string> log;
      std::vector<engine::Collider*> colliders;
      std::vector<engine::Ref<engine::Rigidbody>> bodies;
      for (int i = 0; i < scene.colliders; ++i) {
        const std::string name = "c" + std::to_string(i);
        engine::GameObject* holder = nullptr;
        // A body on a parent carries its child's collider.
        if (chance(0.15f)) {
          holder = world.CreateObject(name + "-body");
          holder->transform().SetPosition(somewhere());
          bodies.emplace_back(holder->AddComponent<engine::Rigidbody>());
        }
        engine::GameObject* go = world.CreateObject(name, holder ? &holder->transform() : nullptr);
        if (holder) go->transform().SetLocalPosition(Vector3(uniform(-1, 1), 0, uniform(-1, 1)));
        else go->transform().SetPosition(somewhere());
        go->transform().SetLocalEulerAngles(Vector3(uniform(0, 360), uniform(0, 360), uniform(0, 360)));
        go->transform().SetLocalScale(Vector3(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)));
        engine::Collider* c = nullptr;
        if (i < scene.huge) {
          auto* box = go->AddComponent<engine::BoxCollider>();
          box->size = Vector3(scene.width, 1, scene.length);
          go->transform().SetPosition(Vector3(0, 0, scene.length / 2));
          c = box;
        } else if (chance(0.5f)) {
          auto* sphere = go->AddComponent<engine::SphereCollider>();
          sphere->radius = uniform(0.1f, 1.2f);
          c = sphere;
        } else {
          auto* box = go->AddComponent<engine::BoxCollider>();
          box->size = Vector3(uniform(0.1f, 2.5f), uniform(0.1f, 2.5f), uniform(0.1f, 2.5f));
          c = box;
        }
        c->center = Vector3(uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f), uniform(-0.3f, 0.3f));
        c->isTrigger = chance(0.6f);
        c->bodyContacts = chance(0.5f);
        if (!holder && chance(0.4f)) bodies.emplace_back(go->AddComponent<engine::Rigidbody>());
        go->AddComponent<ContactLog>()->log = &log;
        colliders.push_back(c);
      }

      using Pair = std::pair<std::uint64_t, std::uint64_t>;
      std::set<Pair> before;
      for (int step = 0; step < 14; ++step) {
        log.clear();
        if (step > 0 && (scene.still == 0 || !chance(scene.still))) {
          for (const engine::Ref<engine::Rigidbody>& rb : bodies)
            if (rb && chance(0.7f)) rb->MovePosition(chance(0.5f) ? somewhere() : rb->transform().position() + Vector3(uniform(-1, 1), 0, uniform(-1, 1)));
          for (auto it = colliders.begin(); it != colliders.end();) {
            engine::Collider* c = *it;
            const float roll = uniform(0, 1);
            if (roll < 0.04f) c->SetEnabled(!c->enabled());
            else if (roll < 0.07f) c->gameObject().SetActive(!c->gameObject().activeSelf());
            else if (roll < 0.10f) {
              // Moved or resized without a body: it leaves the kept grid.
              if (chance(0.5f)) c->transform().SetPosition(c->transform().position() + Vector3(uniform(-1.5f, 1.5f), 0, uniform(-1.5f, 1.5f)));
              else if (auto* sphere = dynamic_cast<engine::SphereCollider*>(c)) sphere->radius = uniform(0.1f, 1.2f);
              else static_cast<engine::BoxCollider*>(c)->size = Vector3(uniform(0.1f, 2.5f), uniform(0.1f, 2.5f), uniform(0.1f, 2.5f));
            } else if (roll < 0.12f && step % 3 == 0) {
              // Gone without a word: its contacts end silently.
              for (auto p = before.begin(); p != before.end();)
                p = (p->first == c->instanceId() || p->second == c->instanceId()) ? before.erase(p) : std::next(p);
              world.Destroy(&c->gameObject());
              it = colliders.erase(it);
              continue;
            }
            ++it;
          }
        }
        // One tick is one physics step; the removals are swept before it.
        world.Tick(engine::World::kFixedDeltaTime);

        std::set<Pair> now;
        for (size_t i = 0; i < colliders.size(); ++i)
          for (size_t j = i + 1; j < colliders.size(); ++j) {
            engine::Collider& a = *colliders[i];
            engine::Collider& b = *colliders[j];
            if (!a.isActiveAndEnabled() || !b.isActiveAndEnabled()) continue;
            const bool bodyA = a.attachedRigidbody() != nullptr, bodyB = b.attachedRigidbody() != nullptr;
            if (!(a.isTrigger || b.isTrigger) || !(bodyA || bodyB)) continue;
            if (bodyA && bodyB && !(a.bodyContacts && b.bodyContacts)) continue;
            if (!engine::Overlaps(a, b)) continue;
            now.emplace(std::min(a.instanceId(), b.instanceId()), std::max(a.instanceId(), b.instanceId()));
          }
        auto find = [&](std::uint64_t id) {
          return *std::find_if(colliders.begin(), colliders.end(), [&](engine::Collider* c) { return c->instanceId() == id; });
        };
        std::vector<std::string> expected;
        auto tell = [&](const char* kind, const std::set<Pair>& from, const std::set<Pair>& without) {
          for (const Pair& p : from) {
            if (without.count(p)) continue;
            const engine::GameObject& a = find(p.first)->gameObject();
            const engine::GameObject& b = find(p.second)->gameObject();
            // A hidden object's log hears nothing.
            if (a.activeInHierarchy()) expected.push_back(std::string(kind) + " " + a.name() + " " + b.name());
            if (b.activeInHierarchy()) expected.push_back(std::string(kind) + " " + b.name() + " " + a.name());
          }
        };
        tell("exit", before, now);
        tell("enter", now, before);
        ASSERT_EQ(log, expected) << "step " << step << ", " << now.size() << " contacts";
        EXPECT_EQ(world.physics().contactCount(), now.size()) << "step " << step;
        before = now;
      }
    }
}

}  // namespace

