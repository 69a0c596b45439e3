// The profile has one owner: every change is a named transition that saves
// the whole record once.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

#include "../support/ProfileSaves.h"
#include "GameSceneFixture.h"
#include "framework/ProfileStore.h"

using crowdig_test::GameSceneTest;
using Framework::LevelsCycle;
using Framework::PlayerGameProfile;
using Framework::ProfileStore;
using Framework::ShopItemType;

namespace {

using crowdig_test::ProfileSaves;

// The stored text of a profile that differs from a new one's only in the
// members named, in the twelve-member order of the save.
struct Text {
  // The defaults are those of a new profile, so a row lists just what differs. The transition
  // tests start from 10 coins, not 0, so rows that leave the balance alone still state coins = 10.
  int level = 1, best = 0, coins = 0, adCycle = 1;
  const char* owned1 = "[0]";
  const char* owned2 = "[0]";
  int selected1 = 0, selected2 = 0;
  const char* cycle = R"({"cycleName":"Intro","cycleIndex":0,"levelNumbers":[1,2,3]})";
  // Joined by hand and not through the serializer, so the test pins key order, spacing and number
  // format. Three members, activeShopItemIndex, activeThemeIndex and progressToReward, are written
  // as 0 because no row changes them.
  std::string str() const {
    return "{\"currentLevel\":" + std::to_string(level) + ",\"bestScore\":" + std::to_string(best) +
           ",\"coins\":" + std::to_string(coins) + ",\"currentAdCycle\":" + std::to_string(adCycle) +
           ",\"unlockedShopItemsType_1\":" + owned1 + ",\"unlockedShopItemsType_2\":" + owned2 +
           ",\"activeShopItemIndex\":0,\"activeShopItemType_1_Index\":" + std::to_string(selected1) +
           ",\"activeShopItemType_2_Index\":" + std::to_string(selected2) +
           ",\"activeThemeIndex\":0,\"currentLevelsCycleData\":" + cycle + ",\"progressToReward\":0}";
  }
};

// A named transition and the text that must be in storage after it.
struct TransitionCase {
  const char* name;
  std::function<void(ProfileStore&)> act;
  Text stored;
};

class ProfileTransitionTest : public GameSceneTest, public ::testing::WithParamInterface<TransitionCase> {};

// From a new profile (10 coins, cycle "Intro"), each transition saves the
// whole record exactly once, and the stored text is the record after it.
TEST_P(ProfileTransitionTest, SavesTheWholeRecordOnce) {
  const TransitionCase& c = GetParam();
  ProfileStore store;
  store.CreateNew(LevelsCycle{"Intro", 0, {1, 2, 3}});
  // Edits the record without a commit. That is why the count below is 2 and not 3, and why the 10
  // coins reach storage only with the transition's own save.
  Framework::ProfileStoreTestAccess::Edit(store).coins = 10;
  // Clears the log after the new profile was saved, so that ProfileSaves counts the transition
  // alone.
  engine::Log::ClearCaptured();

  c.act(store);

  EXPECT_EQ(store.Commits(), 2) << "one for the new profile, one for the transition";
  EXPECT_EQ(ProfileSaves(), 1);
  // The text check fixes the stored format, and the check after it reads that text back and
  // compares it with the record in memory.
  EXPECT_EQ(engine::Prefs::GetString("GameData"), c.stored.str());
  ASSERT_TRUE(Stored().has_value());
  EXPECT_EQ(*Stored(), store.Get());
}

// The cycle handed over by a win that ends the current one; its three members must appear
// unchanged in the stored text.
const LevelsCycle kNext{"Random1234", 1, {3, 1, 2}};

// Each row starts from 10 coins. Adding INT_MAX would overflow, so the balance stops at INT_MAX. A
// win worth 7 gives level 2 and 17 coins. Buying item 2 for 4 leaves 6, appends 2 to the owned
// list and selects it in the same save.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileTransitionTest,
    ::testing::Values(
        TransitionCase{"AddCoins", [](ProfileStore& s) { s.AddCoins(5); }, {.coins = 15}},
        TransitionCase{"AddCoinsStopsAtTheTop", [](ProfileStore& s) { s.AddCoins(INT_MAX); }, {.coins = INT_MAX}},
        TransitionCase{"RaiseBestScore", [](ProfileStore& s) { s.RaiseBestScore(42); }, {.best = 42, .coins = 10}},
        TransitionCase{"AdvanceAdCycle", [](ProfileStore& s) { s.AdvanceAdCycle(); }, {.coins = 10, .adCycle = 2}},
        TransitionCase{"WinMidCycle", [](ProfileStore& s) { s.WinLevel(7, std::nullopt); }, {.level = 2, .coins = 17}},
        TransitionCase{"WinEndingTheCycle", [](ProfileStore& s) { s.WinLevel(0, kNext); },
                       {.level = 2, .coins = 10, .cycle = R"({"cycleName":"Random1234","cycleIndex":1,"levelNumbers":[3,1,2]})"}},
        TransitionCase{"BuyFirstTab", [](ProfileStore& s) { s.BuyItem(ShopItemType::ShopItemType1, 2, 4); },
                       {.coins = 6, .owned1 = "[0,2]", .selected1 = 2}},
        TransitionCase{"BuySecondTab", [](ProfileStore& s) { s.BuyItem(ShopItemType::ShopItemType2, 1, 9); },
                       {.coins = 1, .owned2 = "[0,1]", .selected2 = 1}},
        TransitionCase{"SelectFirstTab", [](ProfileStore& s) { s.SelectItem(ShopItemType::ShopItemType1, 3); },
                       {.coins = 10, .selected1 = 3}},
        TransitionCase{"SelectSecondTab", [](ProfileStore& s) { s.SelectItem(ShopItemType::ShopItemType2, 2); },
                       {.coins = 10, .selected2 = 2}},
        TransitionCase{"ClaimReward", [](ProfileStore& s) { s.ClaimReward(150); }, {.coins = 160}},
        TransitionCase{"ReplaceRepaired",
                       [](ProfileStore& s) {
                         // Starts from a copy of the current record, so the replacement differs in
                         // the level alone.
                         PlayerGameProfile p = s.Get();
                         p.currentLevel = 3;
                         s.ReplaceRepaired(p);
                       },
                       {.level = 3, .coins = 10}}),
    [](const ::testing::TestParamInfo<TransitionCase>& i) { return std::string(i.param.name); });

// A loaded profile is already in storage, so taking it over neither counts as a commit nor writes
// anything.
TEST_F(GameSceneTest, AdoptingTheLoadedProfileSavesNothing) {
  ProfileStore store;
  PlayerGameProfile loaded;
  loaded.coins = 3;
  store.Adopt(loaded);
  EXPECT_EQ(store.Commits(), 0);
  EXPECT_FALSE(Stored().has_value());
  EXPECT_EQ(store.Get(), loaded);
}

TEST_F(GameSceneTest, AWonLevelSavesTheProfileOnce) {
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  gm().OnAddCoins(4);  // a pickup on the way: saved on its own, as every pickup is
  gm().StartEOL();
  // The pickup above made its own save. Clearing the log here leaves just the win's save to be
  // counted.
  engine::Log::ClearCaptured();

  // The bonus is 4 x 1.5 = 6, added to the 4 coins already banked, which gives 10. The stored
  // balance, the coins collected and both coin labels agree on that total.
  gm().WinWithCoinBonus(1.5f);  // as the leader books it: 4 coins x 1.5

  EXPECT_EQ(ProfileSaves(), 1);
  EXPECT_EQ(Stored()->coins, 10);
  EXPECT_EQ(Stored()->currentLevel, 2);
  // Level 1 is the first of three in the cycle, so the win leaves the cycle record as it was.
  EXPECT_EQ(Stored()->currentLevelsCycleData, (LevelsCycle{"Intro", 0, {1, 2, 3}}));
  EXPECT_EQ(gm().EOLCoinsCollected, 10);
  EXPECT_EQ(Label(mm().rewardCalculationLabel), "4 x 1.5");
  EXPECT_EQ(Label(mm().levelRewardLabel), "10");
  EXPECT_EQ(Label(mm().currencyLabel), "10");
}

TEST_F(GameSceneTest, AWinThatEndsACycleSavesTheNextCycleWithTheLevelInOneSave) {
  // The first cycle holds one level, so a single win finishes it and the second cycle, {3}, must
  // be stored next.
  SetCycles(1, {{2}, {3}});
  Open();
  Frame();
  gm().StartGameAtCurrentLevel();
  engine::Log::ClearCaptured();

  gm().WinGameAtCurrentLevel();

  // Level and cycle must land in the same save; with two saves, a stop between them could leave a
  // new level with the finished cycle.
  EXPECT_EQ(ProfileSaves(), 1);
  EXPECT_EQ(Stored()->currentLevel, 2);
  EXPECT_EQ(Stored()->currentLevelsCycleData, (LevelsCycle{"Authored1", 1, {3}}));
}

}  // namespace
