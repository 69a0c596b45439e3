// The finish, the double-speed run, both ways to win and the coin bonus.
#include <optional>

#include "../support/ProfileSaves.h"
#include "LeaderFixture.h"
#include "digging/DestructibleTrunk.h"
#include "engine/Tween.h"
#include "framework/DataManager.h"
#include "framework/MenuManager.h"
#include "engine/render/ParticleEmitter.h"
#include "presentation/EOLConfettiGroup.h"

namespace crowdig_test {
namespace {

using engine::Vector3;
using Framework::GameState;

// Fixture for the end of a run. The tests share one order of calls: Play, MoveOffTrack, then
// Finish. The first Finish turns InGame into EOL, and a second one during EOL wins the level.
class EndRunTest : public LeaderTest {
 protected:
  // Sends the leader into the finish volume directly, so a test picks the step on which the line
  // is crossed.
  void Finish() { Touch(Volume("Finish")); }
};

// Forward travel stays at full speed whatever the joystick does; sideways drift is 0.6 of that
// speed times the held value, so -1 mirrors 1.
TEST_F(EndRunTest, InPlayTheLeaderRunsAtSpeedAndDriftsWithTheJoystick) {
  Play();
  MoveOffTrack();
  const float speed = leader().m_Speed;
  for (float h : {0.0f, 1.0f, -1.0f}) {
    gm().joystick->SetOverride(h);
    Step();  // the joystick eases to the held value in its Update
    // Measured only after the easing step, otherwise the drift would reflect a joystick still on
    // its way to h.
    const Vector3 before = leader().transform().position();
    Step();
    const Vector3 d = leader().transform().position() - before;
    EXPECT_NEAR(d.z, speed * kStep, 1e-4f) << h;
    EXPECT_NEAR(d.x, 0.6f * h * speed * kStep, 1e-4f) << h;
  }
}

TEST_F(EndRunTest, FinishStartsADoubleSpeedRunThatIgnoresTheJoystick) {
  Play();
  MoveOffTrack();
  // Held fully to one side and eased in before the finish, so zero sideways movement afterwards
  // shows the input is ignored rather than absent.
  gm().joystick->SetOverride(1.0f);
  Step();
  Finish();
  EXPECT_EQ(gm().activeState, GameState::EOL);
  const Vector3 before = leader().transform().position();
  Step(10);
  const Vector3 d = leader().transform().position() - before;
  EXPECT_NEAR(d.z, 10 * 2 * leader().m_Speed * kStep, 1e-3f);
  EXPECT_NEAR(d.x, 0.0f, 1e-5f);
  EXPECT_NEAR(leader().eolTimePassed(), 10 * kStep, 1e-5f);
}

TEST_F(EndRunTest, FinishMovesTheCameraToItsEndPlaceAndEasesTheFieldOfView) {
  Play();
  MoveOffTrack();
  engine::SceneCamera* cam = leader().GetComponentInChildren<engine::SceneCamera>();
  const float startFov = cam->fieldOfView;
  Finish();
  // Just past the one-second ease, so the camera has arrived and its finished tweens have been
  // removed.
  RunFor(1.1f);
  EXPECT_NEAR(glm::distance(cam->transform().localPosition(), leader().EOLCamera->transform().localPosition()), 0.0f, 1e-4f);
  EXPECT_GT(cam->fieldOfView, startFov);
  EXPECT_LT(cam->fieldOfView, leader().EOLCameraFov);  // eased for one second only
  EXPECT_TRUE(cam->gameObject().GetComponents<engine::Tween>().empty());
}

// The shipped finish carries the confetti group; crossing it sets off every cannon.
TEST_F(EndRunTest, FinishPlaysTheConfetti) {
  Play();
  MoveOffTrack();
  const EOLConfettiGroup* group = world_->FindObjectOfType<EOLConfettiGroup>();
  ASSERT_NE(group, nullptr);
  const auto cannons = group->gameObject().GetComponentsInChildren<engine::ParticleEmitter>();
  ASSERT_FALSE(cannons.empty());
  // Checked before the finish too, so emitters that play from the start cannot pass for ones set
  // off by it.
  for (const engine::ParticleEmitter* fx : cannons) EXPECT_FALSE(fx->IsPlaying()) << "confetti before the finish";
  Finish();
  for (const engine::ParticleEmitter* fx : cannons) EXPECT_TRUE(fx->IsPlaying()) << fx->gameObject().Path();
}

TEST_F(EndRunTest, SecondFinishWinsWithTheCrowdStillThere) {
  Play();
  MoveOffTrack();
  Spawn(5);
  Finish();
  Step(3);
  Finish();
  EXPECT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_EQ(leader().followerCount(), 5);
  EXPECT_EQ(gm().LevelManager()->currentLevel, 2);
  EXPECT_TRUE(leader().animationPlayer->IsPlaying(leader().celebrationAnimation));
}

// The second way to win: no second Finish is needed. Taking one of two followers leaves the run in
// EOL; taking the last wins at once and moves on to level 2.
TEST_F(EndRunTest, RemovingTheLastFollowerInTheEndRunWins) {
  Play();
  MoveOffTrack();
  Spawn(2);
  Finish();
  leader().DeSpawnFollowers(1);
  EXPECT_EQ(gm().activeState, GameState::EOL);
  leader().DeSpawnFollowers(1);
  EXPECT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_EQ(gm().LevelManager()->currentLevel, 2);
}

TEST_F(EndRunTest, BadFoodWithNoCrowdWinsOnTheFirstTick) {
  Play();
  MoveOffTrack();
  Finish();
  engine::GameObject& food = *world_->FindByPath("Levels/Level1/EndFood");
  // With 0.02 s steps, two steps reach 0.04 s, short of the period, and the third reaches 0.06 s
  // and ticks. That tick finds no follower to take and wins.
  food.GetComponent<DestructibleTrunk>()->spawnPeriod = 0.05f;
  Touch(food);
  Step(2);
  EXPECT_EQ(gm().activeState, GameState::EOL);
  Step();
  EXPECT_EQ(gm().activeState, GameState::NotInGame);
}

// An empty crowd wins only in EOL. Asking for five of two followers is allowed, and the counter
// then reads 1.
TEST_F(EndRunTest, EmptyingTheCrowdInPlayDoesNotWin) {
  Play();
  MoveOffTrack();
  Spawn(2);
  leader().DeSpawnFollowers(5);
  EXPECT_EQ(gm().activeState, GameState::InGame);
  EXPECT_EQ(Counter(), "1");
}

// One row of the bonus table. The run time is rounded down to half seconds, while the product of
// coins and multiplier is rounded up to whole coins.
struct BonusCase {
  const char* name;
  int coins;
  int eolSteps;  // 0.02 s each
  const char* calculation;
  int reward;    // coins of the level including the bonus
};
class CoinBonus : public EndRunTest, public ::testing::WithParamInterface<BonusCase> {};
TEST_P(CoinBonus, CoinsTimesTheRunTimeRoundedUp) {
  const BonusCase& c = GetParam();
  Play();
  MoveOffTrack();
  if (c.coins) gm().OnAddCoins(c.coins);
  // Read after the level's coins are added, so the win should raise it by the bonus alone, which
  // is reward minus coins.
  const int balance = gm().activeProfile.coins;
  Finish();
  Step(c.eolSteps);
  Finish();
  ASSERT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_EQ(gm().MenuManager()->rewardCalculationLabel->text, c.calculation);
  EXPECT_EQ(gm().MenuManager()->levelRewardLabel->text, std::to_string(c.reward));
  EXPECT_EQ(gm().activeProfile.coins, balance + (c.reward - c.coins));
}
// WorkedExample: 185 steps are 3.7 s, giving x 3.5; 12 x 3.5 = 42, plus the 12 collected makes 54.
// RoundedUp: 80 steps are 1.6 s, giving x 1.5; 7 x 1.5 = 10.5 becomes 11, and 7 + 11 = 18. Row
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, CoinBonus,
                         ::testing::Values(BonusCase{"WorkedExample", 12, 185, "12 x 3.5", 54},
                                           BonusCase{"ShortRunGivesNothing", 5, 20, "5 x 0", 5},
                                           BonusCase{"NoCoinsNoBonus", 0, 160, "0 x 3", 0},
                                           BonusCase{"RoundedUp", 7, 80, "7 x 1.5", 18}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bonus and the level step are one moment: one save of the profile.
TEST_F(EndRunTest, TheWinSavesTheBonusAndTheNextLevelOnce) {
  Play();
  MoveOffTrack();
  gm().OnAddCoins(4);
  Finish();
  Step(80);  // 1.6 s of end run: x 1.5
  // Cleared right before the winning touch, so that only what the win itself logs is counted.
  engine::Log::ClearCaptured();

  Finish();

  ASSERT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_EQ(ProfileSaves(), 1);
  const std::optional<Framework::PlayerGameProfile> stored = Framework::DataManager::PlayerGameProfileData();
  ASSERT_TRUE(stored.has_value());
  // 4 collected plus a bonus of 4 x 1.5 = 6.
  EXPECT_EQ(stored->coins, 10);
  EXPECT_EQ(stored->currentLevel, 2);
}

// Anything under half a second gives 0, hence no bonus for a very short run, while an exact
// half-second multiple is kept as it is.
TEST(CoinMultiplier, RoundsDownToHalfSecondsAndPrintsWithoutTrailingZeros) {
  EXPECT_FLOAT_EQ(PlayerControl::CoinMultiplier(3.7f), 3.5f);
  EXPECT_FLOAT_EQ(PlayerControl::CoinMultiplier(0.49f), 0.0f);
  EXPECT_FLOAT_EQ(PlayerControl::CoinMultiplier(4.0f), 4.0f);
  EXPECT_EQ(Framework::MenuManager::FormatMultiplier(3.5f), "3.5");
  EXPECT_EQ(Framework::MenuManager::FormatMultiplier(4.0f), "4");
  EXPECT_EQ(Framework::MenuManager::FormatMultiplier(0.0f), "0");
}

}  // namespace
}  // namespace crowdig_test
