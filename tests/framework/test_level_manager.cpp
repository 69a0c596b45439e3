/*
 * Checks how a level number is turned into a scene level through cycles: authored lists first,
 * then randomly drawn ones. The tests set up levels, cycles or a stored profile before Open(),
 * then follow lm() through wins, reloads and restarts. The active cycle is saved in the profile
 * with the level, so a running cycle has to survive both a new scene and later edits of the
 * authored lists. The last part covers limits: what Current() rejects at run time and what loading
 * a scene refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

#include "GameSceneFixture.h"

using crowdig_test::GameSceneTest;
using crowdig_test::Json;
using crowdig_test::SceneObject;
using engine::LogLevel;
using Framework::LevelsCycle;
using Framework::PlayerGameProfile;

namespace {

// "Random" and four digits, 1000 to 9999.
bool IsRandomName(const std::string& name) {
  // The length is tested first, which makes reading name[6] valid. A leading zero is refused, so
  // "Random0999" fails and "Random1000" passes.
  if (name.size() != 10 || name.rfind("Random", 0) != 0 || name[6] == '0') return false;
  return std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

PlayerGameProfile ProfileAt(int level, LevelsCycle cycle) {
  PlayerGameProfile p;
  p.currentLevel = level;
  p.currentLevelsCycleData = std::move(cycle);
  return p;
}

// The level and cycle setup for one full playthrough. Level numbers in the authored lists count
// from 1.
struct CycleCase {
  const char* name;
  int levelCount;
  int cycleLength;
  std::vector<std::vector<int>> authored;
  int randomCycles;  // how many random cycles to play after the authored ones
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class CycleProgressionTest : public GameSceneTest, public ::testing::WithParamInterface<CycleCase> {};

// Plays every level of the authored cycles and a few random ones, one scene
// instance per level as the game does, and checks the mapping each time.
TEST_P(CycleProgressionTest, FollowsAuthoredCyclesThenRandomOnes) {
  const CycleCase& c = GetParam();
  // Every level gets target 1, as only the order of levels matters here.
  SetLevels(std::vector<int>(c.levelCount, 1));
  SetCycles(c.cycleLength, c.authored);
  Open();
  Frame();

  const int authoredCount = static_cast<int>(c.authored.size());
  // For LengthThree this is (2 + 3) * 3 = 15 levels.
  const int total = (authoredCount + c.randomCycles) * c.cycleLength;
  // A copy, not a reference, because each win is followed by a new scene and the manager that
  // owned the old cycle is gone.
  LevelsCycle previous;
  for (int level = 1; level <= total; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Levels count from 1, cycles and positions from 0: with length 3, level 5 gives cycle 4 / 3 =
    // 1 and position 4 % 3 = 1.
    const int cycle = (level - 1) / c.cycleLength;
    const int pos = (level - 1) % c.cycleLength;
    const LevelsCycle& active = lm().activeLevelCycle;
    ASSERT_EQ(lm().currentLevel, level);
    ASSERT_EQ(active.cycleIndex, cycle);
    ASSERT_EQ(lm().currentLevelInCycle(), pos + 1);
    ASSERT_EQ(lm().currentLevelIndexInCycle(), pos);
    ASSERT_EQ(active.levelNumbers.size(), static_cast<size_t>(c.cycleLength));

    if (cycle < authoredCount) {
      EXPECT_EQ(active.cycleName, "Authored" + std::to_string(cycle));
      EXPECT_EQ(active.levelNumbers, c.authored[cycle]);
    } else {
      EXPECT_TRUE(IsRandomName(active.cycleName)) << active.cycleName;
      // The set reveals duplicates by its size and, being sorted, gives the smallest and largest
      // number at its ends.
      const std::set<int> distinct(active.levelNumbers.begin(), active.levelNumbers.end());
      EXPECT_EQ(distinct.size(), active.levelNumbers.size()) << "a random cycle draws distinct levels";
      EXPECT_GE(*distinct.begin(), 1);
      EXPECT_LE(*distinct.rbegin(), c.levelCount);
      // Position 0 starts a fresh draw, so there is no earlier list to compare with.
      if (pos > 0) {
        EXPECT_EQ(active, previous) << "the stored random cycle is replayed until it ends";
      }
    }
    const int number = active.levelNumbers[pos];
    EXPECT_EQ(CurrentLevelName(), "Level" + std::to_string(number));
    EXPECT_TRUE(lm().current->gameObject().activeSelf());
    // Must come before WinAndReload(), after which the reference "active" no longer refers to a
    // live manager.
    previous = active;
    WinAndReload();
  }
  // Each win moves on by one level, so 15 levels played leave 16 stored.
  EXPECT_EQ(Stored()->currentLevel, total + 1);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// With length one every win ends a cycle and the next must be ready at once. When the length
// equals the level count, a random cycle has to be a permutation of all levels, the tightest case
// for a distinct draw.
INSTANTIATE_TEST_SUITE_P(Cases, CycleProgressionTest,
                         ::testing::Values(CycleCase{"LengthOne", 3, 1, {{2}, {1}}, 6},
                                           CycleCase{"LengthThree", 4, 3, {{1, 2, 3}, {3, 1, 2}}, 3},
                                           CycleCase{"LengthEqualsLevelCount", 4, 4, {{4, 3, 2, 1}}, 3}),
                         [](const auto& info) { return info.param.name; });

// Level 6 is the last of cycle 1, at position 5 % 3 = 2, and plays Level2. Level 7 belongs to
// cycle 2, past both authored ones. The new cycle must be saved along with the level, or a restart
// would pair level 7 with a cycle that ended at 6.
TEST_F(GameSceneTest, WinningTheLastAuthoredLevelStoresARandomCycleWithTheNextLevel) {
  Store(ProfileAt(6, {"Second", 1, {3, 1, 2}}));
  Open();
  Frame();
  ASSERT_EQ(CurrentLevelName(), "Level2");

  gm().WinGameAtCurrentLevel();

  const auto stored = Stored();
  EXPECT_EQ(stored->currentLevel, 7);
  const LevelsCycle& c = stored->currentLevelsCycleData;
  EXPECT_TRUE(IsRandomName(c.cycleName)) << c.cycleName;
  EXPECT_EQ(c.cycleIndex, 2);
  ASSERT_EQ(c.levelNumbers.size(), 3u);
  EXPECT_EQ(std::set<int>(c.levelNumbers.begin(), c.levelNumbers.end()).size(), 3u);
}

TEST_F(GameSceneTest, WinningAnAuthoredCycleStoresTheNextWithItsGameIndex) {
  Open();  // the scene's cycles carry no cycleIndex of their own
  Frame();
  // Three wins on the same manager without a reload take level 1 to 4, the first level of the
  // second cycle.
  for (int i = 0; i < 3; ++i) gm().WinGameAtCurrentLevel();
  EXPECT_EQ(Stored()->currentLevelsCycleData, (LevelsCycle{"Second", 1, {3, 1, 2}}));
  EXPECT_EQ(Stored()->currentLevel, 4);
}

TEST_F(GameSceneTest, WorkedExampleMapsLevelSevenThroughCycleOne) {
  SetLevels({1, 1, 1, 1, 1});
  SetCycles(5, {{1, 2, 3, 4, 5}, {4, 2, 5, 1, 3}});
  Store(ProfileAt(7, {"Authored1", 1, {4, 2, 5, 1, 3}}));
  Open();
  Frame();
  // Level 7 with length 5: 6 / 5 = 1 is the cycle and 6 % 5 = 1 the index, shown as position 2
  // when counted from 1. The second entry of [4,2,5,1,3] is level 2.
  EXPECT_EQ(lm().currentLevelInCycle(), 2);
  EXPECT_EQ(lm().gameCycleIndex, 1);
  EXPECT_EQ(CurrentLevelName(), "Level2");
}

TEST_F(GameSceneTest, RestartInARandomCycleContinuesTheStoredList) {
  const LevelsCycle stored{"Random4321", 2, {4, 1, 3}};
  // Level 8 is at index 7 % 3 = 1 of [4,1,3], hence Level1. The win leads to level 9, still in
  // cycle 2, so nothing may be drawn and index 2 gives Level3.
  Store(ProfileAt(8, stored));
  Open();
  Frame();
  EXPECT_EQ(CurrentLevelName(), "Level1");
  gm().WinGameAtCurrentLevel();

  Restart();
  Frame();
  EXPECT_EQ(lm().currentLevel, 9);
  EXPECT_EQ(lm().activeLevelCycle, stored);
  EXPECT_EQ(CurrentLevelName(), "Level3");
}

TEST_F(GameSceneTest, ChangedAuthoredListDoesNotChangeTheStoredCycle) {
  Open();
  Frame();
  gm().WinGameAtCurrentLevel();  // level 2 of the stored [1, 2, 3]

  // With the edited list, position 2 would play Level3. Level2 after the restart proves that the
  // stored list is the one in use.
  SceneObject(scene_, "Game/LevelManager")["components"][0]["levelCycleData"][0]["levelNumbers"] = {2, 3, 1};
  Restart();
  Frame();
  EXPECT_EQ(lm().activeLevelCycle.levelNumbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CurrentLevelName(), "Level2");
}

TEST_F(GameSceneTest, NoAuthoredCyclesGiveANewProfileARandomCycleZero) {
  SetCycles(3, {});
  Open();

  // Read before any frame has run: the cycle must be drawn and saved while the scene is being
  // created.
  const LevelsCycle c = Stored()->currentLevelsCycleData;
  EXPECT_TRUE(IsRandomName(c.cycleName)) << c.cycleName;
  EXPECT_EQ(c.cycleIndex, 0);
  ASSERT_EQ(c.levelNumbers.size(), 3u);
  EXPECT_EQ(std::set<int>(c.levelNumbers.begin(), c.levelNumbers.end()).size(), 3u);

  Frame();
  EXPECT_EQ(CurrentLevelName(), "Level" + std::to_string(c.levelNumbers[0]));
}

// Such a scene is refused at load; the draw itself must still end if the
// length is changed at run time.
TEST_F(GameSceneTest, RandomDrawEndsWhenCycleLengthExceedsTheLevels) {
  Open();
  // Changed after loading, so the scene check has already passed with the valid length.
  lm().cycleLength = 6;
  const std::vector<int> numbers = lm().GenerateRandomLevelCycleLevels(lm().levels);  // would hang if it insisted on six distinct of four

  ASSERT_EQ(numbers.size(), 6u);
  // All four levels come up once before any repeats; the two remaining numbers only have to be in
  // range.
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.begin() + 4), (std::set<int>{1, 2, 3, 4}));
  for (int n : numbers) EXPECT_TRUE(n >= 1 && n <= 4) << n;
}

struct BadCycle {
  const char* name;
  LevelsCycle cycle;
  const char* message;
};
void PrintTo(const BadCycle& c, std::ostream* os) { *os << c.name; }

class CurrentOutOfRangeTest : public GameSceneTest, public ::testing::WithParamInterface<BadCycle> {};

// A stored profile is brought in line with the level data when it is read;
// Current itself still refuses a cycle it cannot map, saying what to fix.
TEST_P(CurrentOutOfRangeTest, RejectsThePositionWithARangeErrorSayingWhatToFix) {
  Open();
  Frame();
  // Set after Open() and the first frame, so the repair done while loading cannot correct it
  // before Current() is called.
  lm().activeLevelCycle = GetParam().cycle;
  try {
    lm().Current();
    FAIL() << "Current accepted a position outside its list";
  } catch (const std::out_of_range& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The manager is at level 1, so the first entry of each list is looked up: 9 is above the four
// levels, 0 below the first, and the empty list has no entry at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentOutOfRangeTest,
    ::testing::Values(BadCycle{"NumberPastTheLevels", {"Bad", 0, {9, 1, 2}},
                               "names level 9 but levelDataParent has 4 levels; use level numbers from 1 to 4"},
                      BadCycle{"NumberZero", {"Bad", 0, {0, 1, 2}}, "names level 0"},
                      BadCycle{"CycleTooShort", {"Short", 0, {}},
                               "cycle \"Short\", which lists 0 levels; give every cycle at least cycleLength (3)"}),
    [](const auto& info) { return info.param.name; });

struct ValidationCase {
  const char* name;
  // The test itself is passed as well because one case edits another object of the scene, not the
  // LevelManager entry.
  std::function<void(GameSceneTest&, Json&)> patch;  // gets the LevelManager component entry
  const char* message;
};
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class LevelValidationTest : public GameSceneTest, public ::testing::WithParamInterface<ValidationCase> {
 public:
  // Gives the patch lambdas, which are not members, access to the fixture's scene data.
  Json& Scene() { return scene_; }
};

// The scene is refused at load, one line per problem naming the file, the
// object, the field and the fix; nothing of it runs.
TEST_P(LevelValidationTest, ReportsEachLimitWithObjectFieldAndFix) {
  GetParam().patch(*this, levelManagerJson());
  try {
    Open();
    FAIL() << "a scene outside the level limits was loaded";
  } catch (const engine::SceneLoadError& e) {
    const std::string all = e.what();
    // Problems are joined by line breaks, so a message without one holds a single problem. Each
    // patch must therefore break exactly one rule.
    EXPECT_EQ(all.find('\n'), std::string::npos) << "exactly one problem expected: " << all;
    EXPECT_EQ(all.rfind("scenes/game.json: LevelManager on Game/LevelManager: ", 0), 0u) << all;
    EXPECT_NE(all.find(GetParam().message), std::string::npos) << all;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelValidationTest,
    ::testing::Values(
        ValidationCase{"NumberAboveLevelCount", [](auto&, Json& lmj) { lmj["levelCycleData"][1]["levelNumbers"] = {3, 1, 5}; },
                       "levelCycleData[1].levelNumbers[2] is 5 but there are 4 levels; use a number from 1 to 4"},
        ValidationCase{"NumberZero", [](auto&, Json& lmj) { lmj["levelCycleData"][0]["levelNumbers"] = {0, 1, 2}; },
                       "levelCycleData[0].levelNumbers[0] is 0"},
        ValidationCase{"CycleShorterThanCycleLength",
                       [](auto&, Json& lmj) { lmj["levelCycleData"][1]["levelNumbers"] = {3, 1}; },
                       "levelCycleData[1] lists 2 levels but cycleLength is 3; add levels to the cycle or lower cycleLength"},
        ValidationCase{"LevelWithoutConfig",
                       [](auto& t, Json&) {
                         // The cast is valid because patches are called only from
                         // LevelValidationTest, with its own object.
                         SceneObject(static_cast<LevelValidationTest&>(t).Scene(), "Game/Levels/Level4")["components"] =
                             Json::array();
                       },
                       "level 4 (Game/Levels/Level4) has no LevelConfig; add a LevelConfig"},
        ValidationCase{"CycleLengthAboveLevelCount",
                       [](auto&, Json& lmj) {
                         lmj["cycleLength"] = 5;
                         // The list grows to five entries along with cycleLength; otherwise the
                         // too-short cycle would be reported as a second problem. Level 1 repeats
                         // to keep all numbers within 1 to 4.
                         lmj["levelCycleData"] = Json::array({{{"cycleName", "A"}, {"levelNumbers", {1, 2, 3, 4, 1}}}});
                       },
                       "cycleLength is 5 but levelDataParent (Game/Levels) has 4 levels; lower cycleLength or add levels"},
        ValidationCase{"CycleLengthZero", [](auto&, Json& lmj) { lmj["cycleLength"] = 0; },
                       "cycleLength is 0; set it to at least 1"},
        ValidationCase{"NoLevelContainer", [](auto&, Json& lmj) { lmj["levelDataParent"] = nullptr; },
                       "levelDataParent is not set; point it at the object whose children are the levels"}),
    [](const auto& info) { return info.param.name; });

// The game as shipped, not the test fixture: all twelve levels pass the checks.
TEST_F(GameSceneTest, ShippedSceneHasNoLevelProblems) {
  // Replaces the fixture's world with one that reads the real asset folder.
  world_ = std::make_unique<engine::World>(engine::Paths::AssetDir());
  // The order matters, as LoadSceneNow() is given a scene index.
  world_->SetSceneList({"scenes/boot.json", "scenes/game.json"});
  world_->LoadSceneNow(kGameScene);
  std::string problems;
  // Collected into one string so that a failure prints every problem, not just a count.
  for (const std::string& p : lm().ValidationProblems()) problems += p + "\n";
  EXPECT_EQ(problems, "");
  EXPECT_EQ(lm().levels.size(), 12u);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
