/*
 * Checks the menu's label texts and view switching against a loaded game scene. Cases that need
 * special data store a profile or edit the scene data before Open, because the scene is built from
 * them; Frame then runs the first update that fills the labels. After that a case acts through
 * gm(), mm() or a tapped button, and reads the result with Label or activeSelf. Two parameterised
 * fixtures repeat one body over a table of scores and over a scene with and without a shop view.
 */
#include <gtest/gtest.h>

#include "GameSceneFixture.h"
#include "engine/UI.h"

using crowdig_test::GameSceneTest;
using crowdig_test::SceneObject;
using engine::Json;
using Framework::PlayerGameProfile;

namespace {

// The profile is stored before the scene opens, so the label texts can come only from loading it
// and running one frame.
TEST_F(GameSceneTest, FirstFrameFillsMainMenuLabels) {
  PlayerGameProfile p;
  p.bestScore = 12;
  p.coins = -1234567;  // no grouping, leading minus
  p.currentLevelsCycleData = {"Intro", 0, {1, 2, 3}};
  Store(p);
  Open();
  Frame();
  EXPECT_EQ(Label(mm().bestScoreLabel), "BEST: 12");
  EXPECT_EQ(Label(mm().currencyLabel), "-1234567");
}

// The main menu names the level Play starts: the first on a new profile, the
// next one after a win.
TEST_F(GameSceneTest, MainMenuNamesTheLevelPlayStarts) {
  // Adds a text object with the id playLevel, so that the "#playLevel" reference set below has
  // something to resolve to. Both edits have to precede Open.
  SceneObject(scene_, "Canvas/MainView")["children"].push_back(
      {{"name", "PlayLevel"}, {"id", "playLevel"}, {"components", Json::array({{{"type", "Text"}}})}});
  menuManagerJson()["playLevelLabel"] = "#playLevel";
  Open();
  Frame();
  EXPECT_EQ(Label(mm().playLevelLabel), "LEVEL 1");
  WinAndReload();
  EXPECT_EQ(lm().currentLevel, 2);
  EXPECT_EQ(Label(mm().playLevelLabel), "LEVEL 2");
}

TEST_F(GameSceneTest, LevelStartLabelsAtLevelOne) {
  // The first entry is the size of level 1, which is why the bar's maximum is expected to be 7.
  SetLevels({7, 3, 3});
  Open();
  Frame();
  // A value other than 0 is planted so that the 0 expected below proves that starting a level
  // resets the bar.
  mm().levelProgressLabel->value = 5;  // left over from an earlier level

  gm().StartGameAtCurrentLevel();

  EXPECT_EQ(Label(mm().currentLevelLabel), "Level 1");
  EXPECT_EQ(Label(mm().currentScoreLabel), "SCORE: 0");
  EXPECT_EQ(Label(mm().currentLevelProgLabel), "1");
  EXPECT_EQ(Label(mm().nextLevelProgLabel), "2");
  EXPECT_FLOAT_EQ(mm().levelProgressLabel->value, 0.0f);
  EXPECT_FLOAT_EQ(mm().levelProgressLabel->maxValue, 7.0f);
}

TEST_F(GameSceneTest, InGameLabelsShowRunScoreButTheBarOnlyThisLevel) {
  // Level 1 is won with 2 points. The single OnAddScore(4, true, false) in level 2 then lifts the
  // run score by 5, to 7, while the bar moves by just 1.
  SetLevels({2, 10, 10});
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().AddDummyScore();
  gm().AddDummyScore();  // wins level 1 with 2
  gm().StartGameAtCurrentLevel();

  gm().OnAddScore(4, true, false);

  EXPECT_EQ(Label(mm().currentScoreLabel), "SCORE: 7");
  EXPECT_EQ(Label(mm().currentLevelProgLabel), "2");
  EXPECT_EQ(Label(mm().nextLevelProgLabel), "3");
  EXPECT_FLOAT_EQ(mm().levelProgressLabel->value, 1.0f);
}

TEST_F(GameSceneTest, WinningScoreShowsTheAdvancedLevelNumber) {
  // Level 1 needs a single point, so one dummy score wins it. The progress labels then read 2 and
  // 3, not 1 and 2, because the win has already moved the level on.
  SetLevels({1, 10, 10});
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().AddDummyScore();
  EXPECT_EQ(Label(mm().currentLevelProgLabel), "2");
  EXPECT_EQ(Label(mm().nextLevelProgLabel), "3");
}

// One row of scores with the two label texts they should give. An earlierWin of 0 means that no
// level was won before in this run.
struct FailLabelCase {
  const char* name;
  int best, score, bonus, earlierWin;
  const char* wantFail;
  const char* wantBest;
};
// GoogleTest finds this by argument lookup and prints the case name in place of the struct's raw
// bytes.
void PrintTo(const FailLabelCase& c, std::ostream* os) { *os << c.name; }

class FailLabelTest : public GameSceneTest, public ::testing::WithParamInterface<FailLabelCase> {};

// Two different comparisons are at work. With best 5, level score 3 and bonus 4, the run total of
// 7 raises the best to 7, yet the prefix stays "SCORE" because 3 alone does not beat 5.
TEST_P(FailLabelTest, PrefixComparesTheLevelScoreWithTheOldBest) {
  const FailLabelCase& c = GetParam();
  Open();
  Frame();
  gm().bestScore = c.best;
  if (c.earlierWin > 0) gm().previousLevelScores.push_back(c.earlierWin);
  gm().levelScore = c.score;
  gm().levelBonusScore = c.bonus;

  gm().FailGameAtCurrentLevel();

  EXPECT_EQ(Label(mm().failScoreLabel), c.wantFail);
  EXPECT_EQ(Label(mm().bestScoreLabel), c.wantBest);
}

// The LevelEqualsBest row pins the boundary: a level score of 5 against a best of 5 is not a new
// best.
INSTANTIATE_TEST_SUITE_P(Cases, FailLabelTest,
                         ::testing::Values(FailLabelCase{"NothingScored", 0, 0, 0, 0, "SCORE: 0", "BEST: 0"},
                                           FailLabelCase{"LevelBeatsBest", 5, 6, 0, 0, "NEW BEST: 6", "BEST: 6"},
                                           FailLabelCase{"LevelEqualsBest", 5, 5, 0, 0, "SCORE: 5", "BEST: 5"},
                                           FailLabelCase{"OnlyBonusLiftsRun", 5, 3, 4, 0, "SCORE: 7", "BEST: 7"},
                                           FailLabelCase{"OnlyEarlierWinLiftsRun", 5, 2, 0, 9, "SCORE: 11", "BEST: 11"}),
                         [](const auto& info) { return info.param.name; });

class EnableViewTest : public GameSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EnableViewTest, ShowsOneViewAndKeepsThePersistentOne) {
  const bool withShop = GetParam();
  // Has to happen before Open, so that the menu manager loads without a shop view.
  if (!withShop) menuManagerJson()["shopView"] = nullptr;
  Open();
  Frame();
  // Two views that should end up hidden are switched on first, so that finding them off shows that
  // EnableView did it.
  Object("Canvas/ShopView").SetActive(true);
  Object("Canvas/WinView").SetActive(true);

  mm().EnableView(mm().failView);

  for (const char* hidden : {"Canvas/MainView", "Canvas/GameView", "Canvas/WinView", "Canvas/SettingsView"})
    EXPECT_FALSE(Object(hidden).activeSelf()) << hidden;
  EXPECT_TRUE(Object("Canvas/FailView").activeSelf());
  EXPECT_TRUE(Object("Canvas/PersistentView").activeSelf());
  EXPECT_EQ(Object("Canvas/ShopView").activeSelf(), !withShop) << "only a known shop view is hidden";
}

INSTANTIATE_TEST_SUITE_P(Shop, EnableViewTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithShop" : "WithoutShop"; });

TEST_F(GameSceneTest, EnableViewShowsAViewOutsideTheList) {
  Open();
  Frame();
  // A child of the persistent view stands in for a view that the menu manager does not list. It is
  // shown all the same, and the main view is still hidden.
  engine::GameObject& extra = Object("Canvas/PersistentView/Currency");
  extra.SetActive(false);
  mm().EnableView(&extra);
  EXPECT_TRUE(extra.activeSelf());
  EXPECT_FALSE(Object("Canvas/MainView").activeSelf());
}

TEST_F(GameSceneTest, SettingsButtonsSwitchViews) {
  Open();
  Frame();
  ASSERT_TRUE(engine::TapButtonAtPath("Canvas/MainView/SettingsButton"));
  EXPECT_TRUE(Object("Canvas/SettingsView").activeSelf());
  EXPECT_FALSE(Object("Canvas/MainView").activeSelf());
  ASSERT_TRUE(engine::TapButtonAtPath("Canvas/SettingsView/BackButton"));
  EXPECT_TRUE(Object("Canvas/MainView").activeSelf());
  EXPECT_FALSE(Object("Canvas/SettingsView").activeSelf());
}

TEST_F(GameSceneTest, CoinsReachTheLabelOnlyWhenItIsRefreshed) {
  Open();
  Frame();
  // The pickup changes the balance but leaves the label at 0 until the refresh is called.
  gm().OnAddCoins(5);
  EXPECT_EQ(Label(mm().currencyLabel), "0");
  mm().UpdateInGameCurrencyLabel();
  EXPECT_EQ(Label(mm().currencyLabel), "5");
}

}  // namespace
