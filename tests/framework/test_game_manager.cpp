/*
 * Exercises the game flow in a loaded scene: first launch, scoring, coins, ads, wins, fails and
 * delayed views. A test prepares Prefs or the scene data before Open(), runs Frame() so that
 * first-frame work is done, calls methods on gm(), then compares the live fields with Stored(),
 * the profile read back from Prefs. That pairing matters because many rules concern when something
 * is saved, not just its value. Time advances by a quarter second per frame, so waits can be
 * checked to the exact frame.
 */
#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/UI.h"

using crowdig_test::GameSceneTest;
using engine::LogLevel;
using engine::Prefs;
using Framework::GameManager;
using Framework::GameState;
using Framework::LevelsCycle;
using Framework::PlayerGameProfile;

namespace {

// Open() alone must leave a saved profile behind, while the session flag may appear only with the
// first frame. The checks before and after Frame() separate these two phases.
TEST_F(GameSceneTest, FirstLaunchCreatesAndSavesProfileBeforeTheFirstFrame) {
  Open();

  // Creation steps only: no frame has run yet.
  const auto stored = Stored();
  // ASSERT, not EXPECT, because the following lines dereference the optional.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->currentLevel, 1);
  EXPECT_EQ(stored->coins, 0);
  EXPECT_EQ(stored->currentLevelsCycleData, (LevelsCycle{"Intro", 0, {1, 2, 3}}));
  EXPECT_TRUE(Logged(LogLevel::Info, "PlayerGameProfile not found, creating one..."));
  EXPECT_FALSE(Prefs::HasKey("NotFirstSession"));

  Frame();
  EXPECT_EQ(Prefs::GetInt("NotFirstSession", 0), 1);
  EXPECT_TRUE(gm().isFirstSession);
  // A first session waits 60 s between ads; the reload test below gets 30 s once the session flag
  // exists.
  EXPECT_FLOAT_EQ(gm().adCooldown(), 60.0f);
  EXPECT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_TRUE(Object("Game/Levels/Level1").activeSelf()) << "the current level is shown on the first frame";
  EXPECT_FALSE(Object("Game/Levels/Level2").activeSelf());
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GameSceneTest, ReloadInTheSameRunIsNotAFirstSession) {
  Open();
  Frame();
  // The Ref is taken before the reload because it turns false when its object is destroyed. A
  // plain pointer kept across Reload() would dangle and could not be tested.
  const engine::Ref<GameManager> first(&gm());

  Reload();

  EXPECT_FALSE(first) << "the old instance goes with its scene";
  ASSERT_NE(GameManager::Instance(), nullptr) << "Instance must find the new scene's manager";
  EXPECT_FALSE(gm().isFirstSession);
  EXPECT_FLOAT_EQ(gm().adCooldown(), 30.0f);
  EXPECT_TRUE(Logged(LogLevel::Info, "PlayerGameProfile found, loading values..."));
}

TEST_F(GameSceneTest, InstanceIsEmptyInTheBootSceneAndPreloadOpensTheGameAfterOneSecond) {
  Open(kBootScene);
  Frame();  // first frame at t = 0.25 starts the wait
  EXPECT_EQ(GameManager::Instance(), nullptr);

  RunFor(0.75f);  // t = 1.0: still 0.25 s short
  EXPECT_EQ(world_->activeSceneIndex(), kBootScene);
  Frame();  // t = 1.25: the wait is over, the load lands at the end of this frame
  EXPECT_EQ(world_->activeSceneIndex(), kGameScene);
  ASSERT_NE(GameManager::Instance(), nullptr);
}

// Taps go through the buttons by scene path, so a renamed object or a lost button binding fails
// here even when direct calls to the manager still work.
TEST_F(GameSceneTest, SceneButtonsReachTheManagersMethods) {
  Open();
  Frame();

  ASSERT_TRUE(engine::TapButtonAtPath("Canvas/MainView/PlayButton"));
  EXPECT_EQ(gm().activeState, GameState::InGame);
  EXPECT_TRUE(Object("Canvas/GameView").activeSelf());
  EXPECT_FALSE(Object("Canvas/MainView").activeSelf());

  // This button sits under GameView, which the first tap has just switched on, so the two taps
  // cannot be swapped.
  ASSERT_TRUE(engine::TapButtonAtPath("Canvas/GameView/DebugScore"));
  EXPECT_EQ(gm().levelScore, 1);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GameSceneTest, CanBuyNeedsMoreCoinsThanThePrice) {
  Open();
  Frame();
  // EditProfile() changes the live profile without saving it. With 10 coins a price of 10 is
  // refused and 9 is accepted: the comparison is strict.
  EditProfile().coins = 10;
  EXPECT_FALSE(gm().CanBuy(10));
  EXPECT_TRUE(gm().CanBuy(9));
  EXPECT_FALSE(gm().CanBuy(11));
}

TEST_F(GameSceneTest, OnAddCoinsCountsAndSavesEveryAmount) {
  Open();
  Frame();
  gm().OnAddCoins(1);
  // The dummy call adds 1000, so the balance becomes 0 + 1 + 1000 = 1001, and the end-of-level
  // counter follows the same sum.
  gm().AddDummyCoins();
  EXPECT_EQ(gm().activeProfile.coins, 1001);
  EXPECT_EQ(gm().EOLCoinsCollected, 1001);
  EXPECT_EQ(Stored()->coins, 1001);
}

// One call of OnAddScore(): the target and score before it, its three arguments, and the state
// expected after it. The modifier feeds the bonus, never the score, which moves by one point at
// most.
struct AddScoreCase {
  const char* name;
  int target;
  int startScore;
  int modifier;
  // addBonus adds the modifier to the bonus. Setting combineBoth with it also holds back the
  // one-point step of the score.
  bool addBonus, combineBoth;
  int wantScore, wantBonus;
  bool wantWin;
};

// GoogleTest finds PrintTo through the parameter's namespace and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const AddScoreCase& c, std::ostream* os) { *os << c.name; }

class OnAddScoreTest : public GameSceneTest, public ::testing::WithParamInterface<AddScoreCase> {};

TEST_P(OnAddScoreTest, ScoresAndTestsForTheWin) {
  const AddScoreCase& c = GetParam();
  // Scene edits must come before Open(), which loads them. The first number is the target of level
  // 1, the one played here.
  SetLevels({c.target, 10, 10});
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().levelScore = c.startScore;

  gm().OnAddScore(c.modifier, c.addBonus, c.combineBoth);

  // A win leaves score and bonus in place: in ReachingTargetWins 1 + 1 = 2 is still readable
  // afterwards.
  EXPECT_EQ(gm().levelScore, c.wantScore);
  EXPECT_EQ(gm().levelBonusScore, c.wantBonus);
  EXPECT_EQ(lm().currentLevel, c.wantWin ? 2 : 1) << "a win advances the level";
  EXPECT_EQ(gm().activeState, c.wantWin ? GameState::NotInGame : GameState::InGame);
  EXPECT_EQ(gm().previousLevelScores.size(), c.wantWin ? 1u : 0u);
}

// The win test is "score at least target" and runs on every call, even one that adds no point:
// with score 4 and target 4 a combined bonus wins at an unchanged 4. The name function must return
// unique names of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnAddScoreTest,
    ::testing::Values(AddScoreCase{"PlainStepIgnoresModifier", 10, 0, 5, false, false, 1, 0, false},
                      AddScoreCase{"BonusAlsoStepsScore", 10, 0, 3, true, false, 1, 3, false},
                      AddScoreCase{"CombinedBonusLeavesScore", 10, 0, 3, true, true, 0, 3, false},
                      AddScoreCase{"CombinedBonusStillTestsUnchangedScore", 4, 4, 3, true, true, 4, 3, true},
                      AddScoreCase{"ReachingTargetWins", 2, 1, 0, false, false, 2, 0, true},
                      AddScoreCase{"TargetZeroWonAtFirstCall", 0, 0, 3, true, true, 0, 3, true}),
    [](const auto& info) { return info.param.name; });

struct BestScoreCase {
  const char* name;
  int best, score, bonus;
  bool wantSave;
};

void PrintTo(const BestScoreCase& c, std::ostream* os) { *os << c.name; }

class BestScoreOnFailTest : public GameSceneTest, public ::testing::WithParamInterface<BestScoreCase> {};

TEST_P(BestScoreOnFailTest, SavesOnlyANewBest) {
  const BestScoreCase& c = GetParam();
  PlayerGameProfile p;
  p.bestScore = c.best;
  // A complete cycle is stored so that loading has nothing to repair and therefore does not
  // rewrite the profile.
  p.currentLevelsCycleData = {"Intro", 0, {1, 2, 3}};
  Store(p);
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().levelScore = c.score;
  gm().levelBonusScore = c.bonus;
  EditProfile().coins = 77;  // unsaved: shows whether the fail saved

  gm().FailGameAtCurrentLevel();

  // The bonus counts towards the best score: 3 + 4 = 7 beats 5, while 5 + 0 only equals it and
  // saves nothing.
  const int run = c.score + c.bonus;
  EXPECT_EQ(Stored()->coins, c.wantSave ? 77 : 0);
  EXPECT_EQ(Stored()->bestScore, c.wantSave ? run : c.best);
  EXPECT_EQ(gm().bestScore, c.wantSave ? run : c.best);
  EXPECT_EQ(Label(mm().bestScoreLabel), "BEST: " + std::to_string(gm().bestScore));
  EXPECT_EQ(gm().activeState, GameState::NotInGame);
  EXPECT_TRUE(Object("Canvas/FailView").activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, BestScoreOnFailTest,
                         ::testing::Values(BestScoreCase{"EqualSavesNothing", 5, 5, 0, false},
                                           BestScoreCase{"BelowSavesNothing", 5, 2, 1, false},
                                           BestScoreCase{"AboveSaves", 5, 6, 0, true},
                                           BestScoreCase{"BonusLiftsAbove", 5, 3, 4, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, TwoWinsThenAFailSumTheRunAndClearIt) {
  SetLevels({2, 2, 2});
  Open();
  Frame();

  gm().StartGameAtCurrentLevel();
  // Adds 5 to the bonus and leaves the score at 0, so two more points are needed to reach the
  // target of 2.
  gm().OnAddScore(5, true, true);
  gm().AddDummyScore();
  gm().AddDummyScore();  // win: 2 + 5
  // Starting the next level must clear score and bonus, since a win keeps them; otherwise the
  // second entry would not be a plain 2.
  gm().StartGameAtCurrentLevel();
  gm().AddDummyScore();
  gm().AddDummyScore();  // win: 2
  gm().StartGameAtCurrentLevel();
  gm().AddDummyScore();
  ASSERT_EQ(gm().previousLevelScores, (std::vector<int>{7, 2}));
  // Won levels plus the level in progress: 7 + 2 + 1 = 10.
  EXPECT_EQ(gm().LevelScore(), 10);
  EXPECT_EQ(Label(mm().currentScoreLabel), "SCORE: 10");

  gm().FailGameAtCurrentLevel();

  EXPECT_EQ(Stored()->bestScore, 10);
  EXPECT_TRUE(gm().previousLevelScores.empty());
  // A fail clears the run but not the progress: two wins moved level 1 to 3, and it stays there.
  EXPECT_EQ(Stored()->currentLevel, 3);
}

struct AdCase {
  const char* name;
  int level;
  float time;
  int adCycle;
  bool wantAdvance;
};

void PrintTo(const AdCase& c, std::ostream* os) { *os << c.name; }

class InterstitialTest : public GameSceneTest, public ::testing::WithParamInterface<AdCase> {};

// An ad is due from level 5 on, once the time reaches cooldown times currentAdCycle. In the second
// cycle that is 10 * 2 = 20 s, so 19.75 is too early and 20 is enough.
TEST_P(InterstitialTest, AdvancesTheCounterOnlyWhenDue) {
  const AdCase& c = GetParam();
  gameManagerJson()["firstSession_ShowNewAdCooldown"] = 10;
  Open();
  RunFor(c.time);
  // Exact comparison works because quarter seconds have exact binary values.
  ASSERT_DOUBLE_EQ(world_->time(), c.time);
  ASSERT_FLOAT_EQ(gm().adCooldown(), 10.0f);
  lm().currentLevel = c.level;
  EditProfile().currentAdCycle = c.adCycle;

  gm().ShowInterstitialAtWinOrFail();

  EXPECT_EQ(gm().activeProfile.currentAdCycle, c.adCycle + (c.wantAdvance ? 1 : 0));
  // The edited counter was never saved, so when no ad is due the stored value is still the new
  // profile's 1, even where the live one is 2.
  EXPECT_EQ(Stored()->currentAdCycle, c.wantAdvance ? c.adCycle + 1 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterstitialTest,
                         ::testing::Values(AdCase{"Level4Never", 4, 50, 1, false},
                                           AdCase{"Level5Below", 5, 9.75f, 1, false},
                                           AdCase{"Level5AtCooldown", 5, 10, 1, true},
                                           AdCase{"SecondCycleBelow", 5, 19.75f, 2, false},
                                           AdCase{"SecondCycleAt", 5, 20, 2, true},
                                           AdCase{"Above", 7, 30, 2, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, WinDeletesLastRandomLevelIndexAndLeavesOtherKeys) {
  Prefs::SetInt("lastRandomLevelIndex", 3);
  Prefs::SetInt("other", 9);
  Open();
  Frame();

  gm().WinGameAtCurrentLevel();
  EXPECT_FALSE(Prefs::HasKey("lastRandomLevelIndex"));
  EXPECT_EQ(Prefs::GetInt("other"), 9);

  gm().WinGameAtCurrentLevel();  // absent now: nothing to delete, nothing breaks
  EXPECT_FALSE(Prefs::HasKey("lastRandomLevelIndex"));
  EXPECT_EQ(Stored()->currentLevel, 3);
}

TEST_F(GameSceneTest, WinAdvancesAndSavesTheLevelAndShowsTheWinViewThreeSecondsLater) {
  Open();
  Frame();  // t = 0.25
  gm().StartGameAtCurrentLevel();
  gm().WinGameAtCurrentLevel();
  // The level is saved at once, before the three-second wait for the view begins.
  EXPECT_EQ(Stored()->currentLevel, 2);

  RunFor(2.75f);  // t = 3.0
  EXPECT_FALSE(Object("Canvas/WinView").activeSelf());
  Frame();  // t = 3.25
  EXPECT_TRUE(Object("Canvas/WinView").activeSelf());
  EXPECT_FALSE(Object("Canvas/GameView").activeSelf());
}

TEST_F(GameSceneTest, ReloadDuringTheWinWaitEndsThePopup) {
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().WinGameAtCurrentLevel();
  // Two of the three seconds have passed, so the wait is still pending when the scene is replaced.
  RunFor(2.0f);

  Reload();
  RunFor(5.0f);  // well past the old instance's 3 s

  EXPECT_FALSE(Object("Canvas/WinView").activeSelf());
  EXPECT_TRUE(Object("Canvas/MainView").activeSelf());
  // The win was saved before the reload, so progress survives although its popup does not.
  EXPECT_EQ(lm().currentLevel, 2);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GameSceneTest, StartEolOnlyChangesTheState) {
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().StartEOL();
  EXPECT_EQ(gm().activeState, GameState::EOL);
  EXPECT_TRUE(Object("Canvas/GameView").activeSelf());
}

}  // namespace
