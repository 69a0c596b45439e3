// Gate arithmetic and outcomes, the gate cooldown, hazards, zones and coins.
#include <algorithm>
#include <climits>

#include "LeaderFixture.h"
#include "gameplay/CollectibleObject.h"

namespace crowdig_test {
namespace {

using Op = MathPortal::Operand;

// One row per call of GetNewFollowerCount. The counts leave the leader out, and `expected` is the
// raw result, which may be below zero: 2 followers minus 3 is -1 here.
struct Arithmetic {
  Op op;
  int value;
  int current;
  int expected;
};
class GateArithmetic : public ::testing::TestWithParam<Arithmetic> {};
// Reads the arithmetic alone, with no leader and no crowd in the world, so what a gate does with a
// negative or unchanged result is left to GateOutcome.
TEST_P(GateArithmetic, NewFollowerCount) {
  engine::World w;
  auto* gate = w.CreateObject("Gate")->AddComponent<MathPortal>();
  gate->type = GetParam().op;
  gate->value = GetParam().value;
  EXPECT_EQ(gate->GetNewFollowerCount(GetParam().current), GetParam().expected);
}
// The leader is counted in a multiplication only when there are no followers: 4 times 3 is 12, but
// 0 times 3 is 1 x 3 - 1 = 2. Dividing by 0 and an operand outside the enum both give back the
// current count. In the last row -5 minus INT_MAX would be four below INT_MIN, so the result stops
// at INT_MIN.
INSTANTIATE_TEST_SUITE_P(Table, GateArithmetic,
                         ::testing::Values(Arithmetic{Op::add, 5, 3, 8}, Arithmetic{Op::add, 0, 7, 7},
                                           Arithmetic{Op::multiply, 3, 4, 12},
                                           // The lone leader counts as one: the crowd with it becomes 3.
                                           Arithmetic{Op::multiply, 3, 0, 2}, Arithmetic{Op::multiply, 1, 4, 4},
                                           Arithmetic{Op::subtract, 3, 2, -1}, Arithmetic{Op::subtract, 3, 3, 0},
                                           // Rounds down; no followers stay none.
                                           Arithmetic{Op::divide, 2, 9, 4}, Arithmetic{Op::divide, 3, 2, 0},
                                           Arithmetic{Op::divide, 2, 0, 0}, Arithmetic{Op::divide, 0, 5, 5},
                                           Arithmetic{static_cast<Op>(7), 9, 4, 4},
                                           // Saturates instead of overflowing.
                                           Arithmetic{Op::multiply, INT_MAX, 3, INT_MAX},
                                           Arithmetic{Op::subtract, INT_MAX, -5, INT_MIN}));

// `before` and `after` are follower counts without the leader, while the counter shows one more: 8
// followers read as "9".
struct Outcome {
  const char* name;
  Op op;
  int value;
  int before;
  int after;
  // Whether the counter shows its negative mode right after the touch. It goes by the result and
  // not by the operation, so a gate that leaves the crowd as it was counts as negative too.
  bool negative;
};
class GateOutcome : public LeaderTest, public ::testing::WithParamInterface<Outcome> {};
// Takes a gate through a real touch in play and checks the crowd, the counter text and the
// counter's mode together. The mode has to be read before time runs on, since it is gone again
// within 0.52 s.
TEST_P(GateOutcome, ChangesTheCrowdAndTheCounterMode) {
  const Outcome& c = GetParam();
  Play();
  MoveOffTrack();
  Spawn(c.before);
  MathPortal& gate = Gate(c.op, c.value);
  Step();  // the gate's first frame writes its label
  Touch(gate.gameObject());
  EXPECT_TRUE(gate.passed);
  EXPECT_EQ(leader().followerCount(), c.after);
  EXPECT_EQ(Counter(), std::to_string(c.after + 1));
  EXPECT_EQ(NegativeShown(), c.negative);
  RunFor(0.52f);
  EXPECT_FALSE(NegativeShown());
  EXPECT_EQ(gm().activeState, Framework::GameState::InGame);  // never ends the level in play
}
// Minus3Of2 is where this differs from the plain arithmetic: the raw result is -1, but the crowd
// stops at 0 and the counter at "1". Times1 and Add0 change nothing and so expect the negative
// mode, as does the unknown operand.
INSTANTIATE_TEST_SUITE_P(Table, GateOutcome,
                         ::testing::Values(Outcome{"Add5", Op::add, 5, 3, 8, false},
                                           Outcome{"Times3", Op::multiply, 3, 4, 12, false},
                                           Outcome{"Times3Alone", Op::multiply, 3, 0, 2, false},
                                           Outcome{"Times1", Op::multiply, 1, 4, 4, true},
                                           Outcome{"Minus3Of2", Op::subtract, 3, 2, 0, true},
                                           Outcome{"HalfOf7", Op::divide, 2, 7, 3, true},
                                           Outcome{"Add0", Op::add, 0, 6, 6, true},
                                           Outcome{"UnknownOperand", static_cast<Op>(9), 4, 2, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses a gate placed in the level, whose label exists after its first frame. Each later change of
// type or value is followed by InitializePortal, which writes the text and picks the panel's
// material again.
TEST_F(LeaderTest, GateLabelsAndPanelsFollowTheOperation) {
  engine::GameObject* add = world_->FindByPath("Levels/Level1/Gate0L");
  Step();
  auto* portal = add->GetComponent<MathPortal>();
  ASSERT_NE(portal->label(), nullptr);
  EXPECT_EQ(portal->label()->text, "+ 5");
  EXPECT_EQ(portal->portalMesh->sharedMaterial, portal->m_good.Shared());
  portal->type = MathPortal::Operand::subtract;
  portal->value = 12;
  portal->InitializePortal();
  EXPECT_EQ(portal->label()->text, "- 12");
  // Subtract and divide share the bad material, so the label is what tells the two apart.
  EXPECT_EQ(portal->portalMesh->sharedMaterial, portal->m_bad.Shared());
  portal->type = MathPortal::Operand::divide;
  portal->value = 2;
  portal->InitializePortal();
  EXPECT_EQ(portal->label()->text, "/ 2");
  EXPECT_EQ(portal->portalMesh->sharedMaterial, portal->m_bad.Shared());
  // Passing the gate switches off its panel's renderer.
  portal->OnPortalPassed();
  EXPECT_FALSE(portal->portalMesh->enabled());
}

// Only values below 1 are reported: 0 and -2 are named, 1 is accepted. The message must match in
// full, including the object's name and the value, but other problems in the list do not disturb
// the check.
TEST(GateSceneProblems, ADivideGateNeedsSomethingToDivideBy) {
  engine::World w;
  for (const int value : {0, -2, 1}) {
    auto* gate = w.CreateObject("Gate")->AddComponent<MathPortal>();
    gate->type = Op::divide;
    gate->value = value;
    std::vector<std::string> problems;
    gate->CollectSceneProblems(problems);
    const bool named = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p == "MathPortal on Gate: a divide gate needs a value of 1 or more, got " + std::to_string(value);
    });
    EXPECT_EQ(named, value < 1) << value;
  }
}

// The first gate starts the cooldown. At 0.4 s the second gate is ignored without being marked as
// passed, so it can still be used once the cooldown ends; by 0.52 s the leader is ready again.
TEST_F(LeaderTest, SecondGateWithinHalfASecondIsIgnoredEntirely) {
  Play();
  MoveOffTrack();
  MathPortal& first = Gate(Op::add, 2);
  MathPortal& second = Gate(Op::add, 10);
  Touch(first.gameObject());
  RunFor(0.4f);
  Touch(second.gameObject());
  EXPECT_FALSE(second.passed);
  EXPECT_EQ(leader().followerCount(), 2);
  RunFor(0.12f);
  EXPECT_TRUE(leader().isPortalReady());
  Touch(first.gameObject());  // a passed gate never acts again
  EXPECT_EQ(leader().followerCount(), 2);
  // Works straight after the touch on the used gate, so that ignored touch must not have started a
  // cooldown of its own: 2 + 10 = 12.
  Touch(second.gameObject());
  EXPECT_EQ(leader().followerCount(), 12);
}

// The state is NotInGame both before play and after a fail, so it cannot tell the two apart. The
// fail view is what shows that a fail took place.
TEST_F(LeaderTest, HazardFailsTheLevelOnceAndOnlyInPlay) {
  engine::GameObject& spikes = Volume("Kill");
  Touch(spikes);  // before play: nothing
  EXPECT_EQ(gm().activeState, Framework::GameState::NotInGame);
  EXPECT_FALSE(gm().MenuManager()->failView->activeSelf());
  Play();
  Touch(spikes);
  EXPECT_EQ(gm().activeState, Framework::GameState::NotInGame);
  EXPECT_TRUE(gm().MenuManager()->failView->activeSelf());
  // Puts the fail view away, so that a second fail would be seen by the view coming back.
  gm().MenuManager()->ShowMainView();
  Touch(spikes);  // already failed: no second fail
  EXPECT_FALSE(gm().MenuManager()->failView->activeSelf());
}

// Once StartEOL has run, a hazard touching the leader must leave the state at EOL instead of
// failing the level.
TEST_F(LeaderTest, HazardAfterTheFinishDoesNotFail) {
  Play();
  MoveOffTrack();
  gm().StartEOL();
  Touch(Volume("Kill"));
  EXPECT_EQ(gm().activeState, Framework::GameState::EOL);
}

TEST_F(LeaderTest, FollowerOnAHazardLeavesTheCrowdOnceWithoutEndingTheRun) {
  Play();
  MoveOffTrack();
  Spawn(1);
  gm().StartEOL();
  engine::GameObject& spikes = Volume("Kill");
  // Fetched before the first hit, because the follower is no longer in ActiveFollowers after it.
  // The trigger is then called twice on the same follower to show that the second call changes
  // nothing.
  auto* follower = leader().ActiveFollowers()[0]->GetComponent<FollowerControl>();
  follower->OnTriggerEnter(ColliderOf(spikes));
  follower->OnTriggerEnter(ColliderOf(spikes));
  EXPECT_EQ(leader().followerCount(), 0);
  // Checked beside the crowd count so that a follower handed back to the pool twice would be
  // noticed.
  EXPECT_EQ(leader().FollowerPool().size(), 190u);
  EXPECT_EQ(Counter(), "1");
  EXPECT_EQ(gm().activeState, Framework::GameState::EOL);  // the last one, yet no win
}

TEST_F(LeaderTest, ReformWalksEveryFollowerAndASecondZoneWithinTheCooldownDoesNothing) {
  Play();
  MoveOffTrack();
  Spawn(4);
  // Leaves three of the four followers, so the reform starts from a crowd that has already lost
  // one.
  leader().DeSpawnFollower(leader().ActiveFollowers()[0].get(), true);
  engine::GameObject& zone = Volume("Reform");
  Touch(zone);
  EXPECT_TRUE(leader().isReformed());
  for (const auto& f : leader().ActiveFollowers()) EXPECT_TRUE(f->GetComponent<FollowerControl>()->isRepositioningNow());
  RunFor(0.62f);
  for (const auto& f : leader().ActiveFollowers()) {
    auto* fc = f->GetComponent<FollowerControl>();
    EXPECT_FALSE(fc->isRepositioningNow());
    engine::GameObject* holder = nullptr;
    engine::Vector3 local;
    // The slot is looked up after the walk, from the follower's own m_spawnPos, so the test does
    // not depend on which slot each one was given. The marker is then turned into world
    // coordinates, and only x and z are compared.
    ASSERT_TRUE(leader().FindSlot(fc->m_spawnPos, holder, local));
    const engine::Vector3 marker = holder->transform().TransformPoint(local);
    EXPECT_NEAR(f->transform().position().x, marker.x, 1e-4f);
    EXPECT_NEAR(f->transform().position().z, marker.z, 1e-4f);
  }
  // Brings the time since the touch to 0.72 s, just past the 0.7 s cooldown, so the zone can act
  // again.
  RunFor(0.1f);
  EXPECT_FALSE(leader().isReformed());
  Touch(zone);
  EXPECT_TRUE(leader().isReformed());
  Step();
  Touch(zone);  // within 0.7 s
  EXPECT_TRUE(leader().isReformed());
}

TEST_F(LeaderTest, CoinIsCollectedOnceByTheLeaderOnly) {
  engine::GameObject* coinObj = world_->FindByPath("Levels/Level1/Coin1_0");
  auto* coin = coinObj->GetComponent<CollectibleObject>();
  // The profile's total need not start at zero, so the checks below are made against this count.
  const int before = gm().activeProfile.coins;
  engine::GameObject& stranger = Volume("Untagged");
  coin->OnTriggerEnter(ColliderOf(stranger));
  EXPECT_EQ(gm().activeProfile.coins, before);
  engine::Collider& leaderSphere = *leader().GetComponent<engine::SphereCollider>();
  // Called twice with the leader's own collider: the first call collects the coin, and the second
  // must add nothing to the profile or to EOLCoinsCollected.
  coin->OnTriggerEnter(leaderSphere);
  coin->OnTriggerEnter(leaderSphere);
  EXPECT_EQ(gm().activeProfile.coins, before + 1);
  EXPECT_EQ(gm().EOLCoinsCollected, 1);
  EXPECT_TRUE(coin->collected());
  EXPECT_FALSE(coinObj->GetComponentInChildren<engine::MeshRenderer>()->enabled());
  // The label shows the profile's total, not the coins of this run.
  EXPECT_EQ(gm().MenuManager()->currencyLabel->text, std::to_string(before + 1));
}

TEST_F(LeaderTest, CoinTurnsOneDegreePerFrame) {
  engine::GameObject* coinObj = world_->FindByPath("Levels/Level1/Coin1_0");
  const engine::Quaternion start = coinObj->transform().localRotation();
  for (int i = 0; i < 30; ++i) world_->Tick(1.0f / 30.0f);
  // Measures the turn relative to the starting rotation, so the way the coin was placed does not
  // matter. Thirty ticks should give 30 degrees.
  const float turned = glm::degrees(glm::angle(glm::inverse(start) * coinObj->transform().localRotation()));
  EXPECT_NEAR(turned, 30.0f, 0.05f);
}

}  // namespace
}  // namespace crowdig_test
