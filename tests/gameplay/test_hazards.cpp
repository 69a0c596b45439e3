// Moving hazards and the traps that cost only followers.
#include <cmath>

#include "LeaderFixture.h"
#include "gameplay/FollowerTrap.h"
#include "gameplay/HazardMover.h"

namespace crowdig_test {
namespace {

using engine::Vector3;
using Motion = HazardMover::Motion;
// The step counts in the tables below rest on a step of 0.02 s: 25 steps are 0.5 s, a quarter of a
// 2 s period.
constexpr float kFixed = engine::World::kFixedDeltaTime;

// Builds a mover at x 1 with both an offset and an angle set, so a test chooses between them by
// `motion` alone. The fields are filled in before the first tick. The world owns the object, so
// the reference must not outlive `w`.
HazardMover& Mover(engine::World& w, Motion motion, float period, float phase) {
  engine::GameObject* go = w.CreateObject("Mover");
  go->transform().SetLocalPosition(Vector3(1, 0.35f, 10));
  auto* m = go->AddComponent<HazardMover>();
  m->motion = motion;
  m->offset = Vector3(2, 0, 0);
  m->angle = 30;
  m->period = period;
  m->phase = phase;
  return *m;
}

// A slide of 2 either side of x 1, along a sine over game time.
struct SlideCase {
  const char* name;
  // The period is in seconds of game time; the phase is a fraction of a cycle, so 0.25 starts a
  // quarter of the way in.
  float period, phase;
  int steps;
  float x;
};
class Slide : public ::testing::TestWithParam<SlideCase> {};
// Ticks the world step by step and then compares the local position. With y and z held to their
// placed values, any movement off the offset's direction fails.
TEST_P(Slide, SitsWhereTheCycleSays) {
  const SlideCase& c = GetParam();
  engine::World w;
  HazardMover& m = Mover(w, Motion::slide, c.period, c.phase);
  for (int i = 0; i < c.steps; ++i) w.Tick(kFixed);
  const Vector3 p = m.transform().localPosition();
  EXPECT_NEAR(p.x, c.x, 1e-3f);
  EXPECT_FLOAT_EQ(p.y, 0.35f) << "only along the offset";
  EXPECT_FLOAT_EQ(p.z, 10.0f);
}
// The expected x is 1 + 2 sin(2 pi (time / period + phase)). PhaseQuarterAhead has run 1 s of 2,
// so it is at 0.5 + 0.25 = 0.75 of a cycle, where the sine is -1 and x is -1. LongerPeriodSlower
// is at 0.5 / 4, an eighth of a cycle, where the sine is 0.7071 and x about 2.41.
INSTANTIATE_TEST_SUITE_P(Table, Slide,
                         ::testing::Values(SlideCase{"Placed", 2, 0, 0, 1}, SlideCase{"QuarterOut", 2, 0, 25, 3},
                                           SlideCase{"HalfBack", 2, 0, 50, 1}, SlideCase{"ThreeQuartersOver", 2, 0, 75, -1},
                                           SlideCase{"FullCycle", 2, 0, 100, 1},
                                           // A quarter's phase is a quarter ahead all the way.
                                           SlideCase{"PhaseQuarterAhead", 2, 0.25f, 50, -1},
                                           SlideCase{"LongerPeriodSlower", 4, 0, 25, 1 + 2 * 0.70710678f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HazardMoverTest, SwingTurnsItsChildrenAboutTheTrackAxis) {
  engine::World w;
  HazardMover& m = Mover(w, Motion::swing, 2, 0);
  engine::GameObject* weight = w.CreateObject("Weight");
  weight->transform().SetParent(&m.transform(), false);
  // Hung 3 below the pivot, so the tilt shows as a change of place. At 30 degrees it should be at
  // x 1 + 1.5 = 2.5 and y 0.35 - 2.598, about -2.25, with z unchanged because the turn is about z.
  weight->transform().SetLocalPosition(Vector3(0, -3, 0));
  for (int i = 0; i < 25; ++i) w.Tick(kFixed);  // a quarter: the farthest tilt
  const Vector3 at = weight->transform().position();
  EXPECT_NEAR(at.x, 1 + 3 * std::sin(glm::radians(30.0f)), 1e-3f);
  EXPECT_NEAR(at.y, 0.35f - 3 * std::cos(glm::radians(30.0f)), 1e-3f);
  EXPECT_NEAR(at.z, 10, 1e-4f);
  EXPECT_EQ(m.transform().localPosition(), Vector3(1, 0.35f, 10)) << "a swing stays where it hangs";
}

TEST(HazardMoverTest, PausedGameTimeHoldsItStill) {
  engine::World w;
  HazardMover& m = Mover(w, Motion::slide, 2, 0);
  // Moves the slide a tenth of a cycle, to about x 2.18, before the pause. A mover that jumped
  // back to its placed position would then be noticed.
  for (int i = 0; i < 10; ++i) w.Tick(kFixed);
  const Vector3 before = m.transform().localPosition();
  w.SetTimeScale(0);
  for (int i = 0; i < 50; ++i) w.Tick(kFixed);
  EXPECT_EQ(m.transform().localPosition(), before);
  // The clock has to stand still as well as the pose, or the mover would jump when time starts
  // again.
  EXPECT_FLOAT_EQ(m.clock(), 10 * kFixed);
}

// What a planner is told about a point carried by the mover is where the
// point then is.
struct Forecast {
  const char* name;
  Motion motion;
  float phase;
  // How many fixed steps ahead the forecast looks, counted from the moment it is asked.
  int steps;
};
class WhereAfter : public ::testing::TestWithParam<Forecast> {};
// The forecast is made first, from the weight's present world position, and then the world is run
// for the same time to see where the weight really ends up.
TEST_P(WhereAfter, MatchesThePoseReached) {
  const Forecast& c = GetParam();
  engine::World w;
  HazardMover& m = Mover(w, c.motion, 2.4f, c.phase);
  engine::GameObject* weight = w.CreateObject("Weight");
  weight->transform().SetParent(&m.transform(), false);
  // Off the pivot on all three axes, so a forecast that ignored part of the point's own offset
  // would miss.
  weight->transform().SetLocalPosition(Vector3(0.5f, -3, 0.2f));
  // Starts the forecast from partway through the cycle rather than from the placed pose.
  for (int i = 0; i < 7; ++i) w.Tick(kFixed);
  const Vector3 predicted = m.WhereAfter(weight->transform().position(), c.steps * kFixed);
  for (int i = 0; i < c.steps; ++i) w.Tick(kFixed);
  const Vector3 reached = weight->transform().position();
  EXPECT_NEAR(glm::distance(predicted, reached), 0.0f, 1e-3f) << predicted.x << " vs " << reached.x;
}
// With a period of 2.4 s, SlideAcrossTheTurn goes from about 0.16 to 0.49 of a cycle, past the
// farthest point at 0.25, so carrying the present speed forward would be wrong.
// SwingFullCycleLater looks 120 x 0.02 = 2.4 s ahead, back to the same pose. Now looks zero
// seconds ahead and must return the point it was given.
INSTANTIATE_TEST_SUITE_P(Table, WhereAfter,
                         ::testing::Values(Forecast{"SlideSoon", Motion::slide, 0, 5}, Forecast{"SlideAcrossTheTurn", Motion::slide, 0.1f, 40},
                                           Forecast{"SwingSoon", Motion::swing, 0, 5}, Forecast{"SwingFullCycleLater", Motion::swing, 0.6f, 120},
                                           Forecast{"Now", Motion::swing, 0.3f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Scene mistakes that would leave a hazard doing nothing or the wrong thing.
TEST(HazardSceneProblems, NameTheObjectAndTheFix) {
  // The first case sets nothing because a new HazardMover is already a slide with no offset, which
  // is itself the mistake.
  engine::World w;
  struct Case {
    const char* what;
    std::function<void(engine::GameObject&)> build;
    const char* expected;  // empty: no problem
  } cases[] = {
      {"still slide", [](engine::GameObject& g) { g.AddComponent<HazardMover>(); }, "a slide needs a non-zero \"offset\""},
      {"still swing", [](engine::GameObject& g) { g.AddComponent<HazardMover>()->motion = Motion::swing; }, "a swing needs a non-zero \"angle\""},
      {"moving slide", [](engine::GameObject& g) { g.AddComponent<HazardMover>()->offset = Vector3(1, 0, 0); }, ""},
      {"trap without a volume", [](engine::GameObject& g) { g.AddComponent<FollowerTrap>(); }, "needs a trigger collider"},
      {"solid trap", [](engine::GameObject& g) { g.AddComponent<engine::BoxCollider>(); g.AddComponent<FollowerTrap>(); }, "needs a trigger collider"},
      {"trap tagged Kill",
       [](engine::GameObject& g) {
         g.SetTag("Kill");
         // Gives the trap the trigger volume it needs, leaving the tag as the only problem to
         // report.
         g.AddComponent<engine::BoxCollider>()->isTrigger = true;
         g.AddComponent<FollowerTrap>();
       },
       "remove the \"Kill\" tag"},
      {"trap", [](engine::GameObject& g) { g.AddComponent<engine::BoxCollider>()->isTrigger = true; g.AddComponent<FollowerTrap>(); }, ""},
  };
  for (const Case& c : cases) {
    engine::GameObject* go = w.CreateObject("Hazard");
    c.build(*go);
    std::vector<std::string> problems;
    // Asks every component on the object and not just the hazard, so a complaint from the collider
    // would also count.
    for (const auto& comp : go->components()) comp->CollectSceneProblems(problems);
    if (!*c.expected) {
      // The text after << is evaluated only when the check fails, so problems[0] is not read from
      // an empty list.
      EXPECT_TRUE(problems.empty()) << c.what << ": " << problems[0];
      continue;
    }
    // Stops the test unless there is exactly one problem, which also keeps the problems[0] below
    // within range.
    ASSERT_EQ(problems.size(), 1u) << c.what;
    EXPECT_NE(problems[0].find("on Hazard: "), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << c.what << ": " << problems[0];
  }
}

// The leader runs over a trap in real play: the followers that cross it are
// gone, the leader runs on and the level goes on.
TEST_F(LeaderTest, TrapTakesTheFollowersThatCrossItAndSparesTheLeader) {
  Play();
  MoveOffTrack();
  Spawn(6);
  RunFor(0.8f);  // the crowd walks into formation
  // Taken after the crowd has formed up, since the leader has been running meanwhile; the trap is
  // placed 3 units ahead of this point.
  const Vector3 start = leader().transform().position();
  // Left untagged because a volume tagged "Kill" would fail the level when the leader touched it.
  engine::GameObject& trapObj = Volume("Untagged", start + Vector3(0, 0.3f, 3));
  // Wide enough across the track that the formation cannot pass beside it.
  trapObj.GetComponent<engine::BoxCollider>()->size = Vector3(8, 0.6f, 0.9f);
  auto* trap = trapObj.AddComponent<FollowerTrap>();
  RunFor(1.5f);
  EXPECT_GT(leader().transform().position().z, start.z + 6) << "the leader ran through";
  EXPECT_EQ(leader().followerCount(), 0);
  // Matches the six spawned, so each follower is counted once. Losing the last one must leave the
  // level in play, as the checks below show.
  EXPECT_EQ(trap->taken(), 6);
  EXPECT_EQ(Counter(), "1");
  EXPECT_EQ(gm().activeState, Framework::GameState::InGame);
  EXPECT_FALSE(gm().MenuManager()->failView->activeSelf());
}

}  // namespace
}  // namespace crowdig_test
