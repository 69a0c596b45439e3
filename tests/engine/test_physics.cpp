// Rigid-body moves against walls: a body that collides with static solids
// stops at them and slides along them; everything else passes.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace

