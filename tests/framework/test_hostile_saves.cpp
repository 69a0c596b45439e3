// Stored progress that is damaged, tampered with or left by an older build:
// the game never crashes or stops on it, never drops it without a copy, and
// plays on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <functional>
#include <string>

#include "GameSceneFixture.h"
#include "engine/UI.h"

using crowdig_test::GameSceneTest;
using engine::LogLevel;
using engine::Prefs;
using Framework::DataManager;
using Framework::GameState;
using Framework::LevelsCycle;
using Framework::PlayerGameProfile;

namespace {

// Writes the "GameData" row the way another program (or an old build) could
// have: any SQLite type, through a connection of its own.
void StoreRaw(const std::string& dbPath, const std::function<void(sqlite3_stmt*)>& bindValue) {
  // A failed ASSERT leaves only this helper, not the calling test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // Replacing by key works whether or not a row is there already. The prefs table itself must
  // exist, and bindValue must fill parameter 1.
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES('GameData', ?1)", -1, &st, nullptr),
            SQLITE_OK);
  bindValue(st);
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
  // The statement is finalized before the close, because sqlite3_close() refuses a connection that
  // still has open statements.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Serialising is done only for its exception: dump() throws on a string that is not valid UTF-8,
// and its result is discarded.
bool IsValidUtf8(const std::string& s) {
  try {
    (void)engine::Json(s).dump();
    return true;
  } catch (const engine::Json::exception&) {
    return false;
  }
}

// Nested(2, "1") gives "[[1]]"; an empty inner text gives brackets alone.
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// ---- stored values that cannot be read ------------------------------------------

struct UnreadableCase {
  const char* name;
  // Receives the database path for rows that need a non-text SQLite type. Text cases ignore it and
  // write through Prefs.
  std::function<void(const std::string& dbPath)> store;
  std::string backup;  // what the backup key must hold afterwards
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

// The text serves twice, as stored value and as expected backup, because a text value must be kept
// byte for byte. The lambda holds its own copy since it runs long after this call returns.
UnreadableCase TextCase(const char* name, std::string text) {
  return {name, [text](const std::string&) { Prefs::SetString("GameData", text); }, text};
}

class UnreadableSaveTest : public GameSceneTest, public ::testing::WithParamInterface<UnreadableCase> {};

// Every start reads the value afresh: it must give a new profile, keep a copy
// of what was there, say so in one valid line, and leave the game playable.
TEST_P(UnreadableSaveTest, StartsANewProfileAndKeepsACopy) {
  const UnreadableCase& c = GetParam();
  // The damaged value has to be in place before Open(), which reads the profile while creating the
  // scene.
  c.store((dir_ / "data" / "prefs.sqlite3").string());

  Open();
  Frame();

  EXPECT_EQ(Prefs::GetString("GameData.unreadable"), c.backup);
  EXPECT_TRUE(Logged(LogLevel::Error, "kept it under GameData.unreadable and starting a new profile"));
  // The whole log is checked, because an error message that quotes the stored value could carry
  // its broken bytes along.
  for (const engine::Log::Entry& e : engine::Log::All()) EXPECT_TRUE(IsValidUtf8(e.text)) << "log line is not UTF-8";
  const auto stored = Stored();
  ASSERT_TRUE(stored.has_value()) << "the new profile is saved at once";
  EXPECT_EQ(stored->currentLevel, 1);
  EXPECT_EQ(stored->coins, 0);
  ASSERT_TRUE(engine::TapButtonAtPath("Canvas/MainView/PlayButton"));
  EXPECT_EQ(gm().activeState, GameState::InGame);

  // The next start finds the new profile; the copy stays alone.
  Restart();
  Frame();
  // Had the new profile not been saved, this start would have met the damaged value again and made
  // a second, numbered copy.
  EXPECT_FALSE(Prefs::HasKey("GameData.unreadable.2"));
}

// JustPastTheDepthLimit is one object around 64 arrays, 65 levels in all. The two number cases are
// 2^64 - 1 and 2^63, both too large for a signed 64-bit integer. Values that are not text are
// backed up in text form: the integer as "42", the real as "2.5", the blob as hex digits.
INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableSaveTest,
    ::testing::Values(
        TextCase("DeeplyNestedArray", Nested(100000, "")),
        TextCase("DeeplyNestedMember", R"({"coins":)" + Nested(100000, "1") + "}"),
        TextCase("DeepUnclosed", std::string(100000, '[')),
        TextCase("JustPastTheDepthLimit", R"({"unlockedShopItemsType_1":)" + Nested(64, "0") + "}"),
        TextCase("LargestUnsigned", R"({"currentLevel":3,"coins":18446744073709551615})"),
        TextCase("PastSignedSixtyFourBits", R"({"coins":9223372036854775808})"),
        TextCase("InvalidUtf8InName", "{\"currentLevelsCycleData\":{\"cycleName\":\"Cycle \xFF\xFE\"}}"),
        UnreadableCase{"StoredAsInteger",
                       [](const std::string& db) { StoreRaw(db, [](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, 42); }); },
                       "42"},
        UnreadableCase{"StoredAsBlob",
                       [](const std::string& db) {
                         StoreRaw(db, [](sqlite3_stmt* st) {
                           static const char bytes[] = "{\"currentLevel\":3,\"coins\":42}";
                           // Only the first 6 bytes are bound, {"curr, which give the 12 hex
                           // digits expected below. SQLITE_STATIC makes SQLite keep the pointer
                           // instead of copying, and the statement runs after this lambda has
                           // returned, so the array must be static.
                           sqlite3_bind_blob(st, 1, bytes, 6, SQLITE_STATIC);
                         });
                       },
                       "7B2263757272"},
        UnreadableCase{"StoredAsReal",
                       [](const std::string& db) { StoreRaw(db, [](sqlite3_stmt* st) { sqlite3_bind_double(st, 1, 2.5); }); },
                       "2.5"}),
    [](const auto& info) { return info.param.name; });

// Nesting as deep as the limit still reads; the real profile is flat.
TEST_F(GameSceneTest, NestingUpToTheLimitIsStillRead) {
  // The object plus 63 arrays make 64 levels, the deepest nesting that is accepted; one more is
  // refused in the cases above.
  Prefs::SetString("GameData", R"({"coins":7,"x":)" + Nested(63, "") + "}");
  const auto p = Stored();
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->coins, 7);
  EXPECT_FALSE(Prefs::HasKey("GameData.unreadable"));
}

// ---- profiles that read but do not fit the level data ----------------------------

PlayerGameProfile At(int level, LevelsCycle cycle, int coins = 42) {
  // The default of 42 coins is a marker: the repair test looks for it to prove that fixing level
  // or cycle leaves other progress alone.
  PlayerGameProfile p;
  p.currentLevel = level;
  p.coins = coins;
  p.currentLevelsCycleData = std::move(cycle);
  return p;
}

// A stored profile that parses but contradicts the level data, and what it must become. With
// cycleLength 3, cycle i covers levels 3i + 1 to 3i + 3, and the repaired level has to lie in that
// span.
struct RepairCase {
  const char* name;
  PlayerGameProfile stored;
  int level;             // the repaired currentLevel
  int cycleIndex;        // the repaired cycle index
  std::string cycleName; // "Random" for a freshly drawn cycle
  const char* change;    // part of the one log line
};
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class InconsistentProfileTest : public GameSceneTest, public ::testing::WithParamInterface<RepairCase> {};

// The scene has four levels, cycleLength 3, cycles "Intro" [1,2,3] and
// "Second" [3,1,2].
TEST_P(InconsistentProfileTest, IsRepairedKeptAndPlayable) {
  const RepairCase& c = GetParam();
  Store(c.stored);
  // Taken before Open(), since the repair overwrites this key and the backup must equal the text
  // from before.
  const std::string original = Prefs::GetString("GameData");

  Open();
  Frame();

  EXPECT_FALSE(Logged(LogLevel::Error, "stopped")) << Errors().front();
  EXPECT_EQ(Prefs::GetString("GameData.unreadable"), original);
  int repairLines = 0;
  for (const engine::Log::Entry& e : engine::Log::All())
    if (e.text.find("repaired the stored profile") != std::string::npos) {
      ++repairLines;
      EXPECT_NE(e.text.find(c.change), std::string::npos) << e.text;
      EXPECT_NE(e.text.find("GameData.unreadable"), std::string::npos) << e.text;
    }
  // One line per repair, even if several fields changed, as in BothAtTheirMaximum.
  EXPECT_EQ(repairLines, 1);

  const auto stored = Stored();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->currentLevel, c.level);
  EXPECT_EQ(stored->coins, 42) << "the rest of the progress stays";
  const LevelsCycle& cycle = stored->currentLevelsCycleData;
  EXPECT_EQ(cycle.cycleIndex, c.cycleIndex);
  // rfind with position 0 is a prefix test, so "Random" accepts whatever digits were drawn.
  EXPECT_EQ(cycle.cycleName.rfind(c.cycleName, 0), 0u) << cycle.cycleName;
  ASSERT_GE(cycle.levelNumbers.size(), 3u);
  for (int n : cycle.levelNumbers) EXPECT_TRUE(n >= 1 && n <= 4) << n;
  EXPECT_EQ(lm().currentLevel, c.level);
  // The running manager must use the same repaired cycle that was saved, or the next start would
  // play different levels.
  EXPECT_EQ(lm().activeLevelCycle, cycle);

  ASSERT_TRUE(engine::TapButtonAtPath("Canvas/MainView/PlayButton"));
  EXPECT_EQ(gm().activeState, GameState::InGame);

  // Repaired once: the next start reads a consistent profile.
  Restart();
  Frame();
  EXPECT_FALSE(Prefs::HasKey("GameData.unreadable.2"));
}

const LevelsCycle kIntro{"Intro", 0, {1, 2, 3}};

// A level outside its cycle moves to the nearest end: cycle 1 covers 4 to 6, so level 2 becomes 4.
// A bad index is recomputed from the level: (5 - 1) / 3 = 1. If both are at their maximum the
// index falls to 0 and the level to 3. A bad list is replaced, together with its name, by the
// authored cycle of that index. Index 2 has no authored cycle, so a new list is drawn for level 8.
INSTANTIATE_TEST_SUITE_P(
    Profiles, InconsistentProfileTest,
    ::testing::Values(
        RepairCase{"LevelZero", At(0, kIntro), 1, 0, "Intro", "currentLevel 0 -> 1"},
        RepairCase{"LevelNegative", At(-5, kIntro), 1, 0, "Intro", "currentLevel -5 -> 1"},
        RepairCase{"LevelMax", At(INT_MAX, kIntro), 3, 0, "Intro", "currentLevel 2147483647 -> 3"},
        RepairCase{"LevelBeforeItsCycle", At(2, {"Second", 1, {3, 1, 2}}), 4, 1, "Second", "currentLevel 2 -> 4"},
        RepairCase{"CycleIndexNegative", At(5, {"Second", -3, {3, 1, 2}}), 5, 1, "Second", "cycleIndex -3 -> 1"},
        RepairCase{"CycleIndexAndLevelNegative", At(-1, {"Intro", -3, {1, 2, 3}}), 1, 0, "Intro", "cycleIndex -3 -> 0"},
        RepairCase{"CycleIndexOverflowsTheLevel", At(4, {"Second", INT_MAX, {3, 1, 2}}), 4, 1, "Second",
                   "cycleIndex 2147483647 -> 1"},
        RepairCase{"BothAtTheirMaximum", At(INT_MAX, {"X", INT_MAX, {1, 2, 3}}), 3, 0, "X", "cycleIndex 2147483647 -> 0"},
        RepairCase{"NoLevelNumbers", At(2, {"Intro", 0, {}}), 2, 0, "Intro", "levelNumbers [] -> [1,2,3]"},
        RepairCase{"LevelNumberPastTheLevels", At(2, {"Intro", 0, {999}}), 2, 0, "Intro", "levelNumbers [999] -> [1,2,3]"},
        RepairCase{"LevelNumberZero", At(1, {"Bad", 0, {0, 1, 2}}), 1, 0, "Intro", "levelNumbers [0,1,2] -> [1,2,3]"},
        RepairCase{"CycleTooShort", At(2, {"Short", 0, {1}}), 2, 0, "Intro", "levelNumbers [1] -> [1,2,3]"},
        RepairCase{"RandomCycleLostItsList", At(8, {"Random1234", 2, {}}), 8, 2, "Random", "levelNumbers [] -> ["}),
    [](const auto& info) { return info.param.name; });

// A consistent profile is read as it is: no copy, no repair line, no save.
TEST_F(GameSceneTest, ConsistentProfileIsLeftAlone) {
  Store(At(5, {"Second", 1, {3, 1, 2}}));
  const std::string original = Prefs::GetString("GameData");
  Open();
  Frame();
  EXPECT_FALSE(Prefs::HasKey("GameData.unreadable"));
  EXPECT_FALSE(Logged(LogLevel::Warning, "repaired"));
  // Equal text shows that loading did not write the profile back.
  EXPECT_EQ(Prefs::GetString("GameData"), original);
  // Level 5 is at position (5 - 1) % 3 = 1 of [3,1,2], which names level 1.
  EXPECT_EQ(CurrentLevelName(), "Level1");
}

// ---- arithmetic at the ends of the range ----------------------------------------

struct CoinCase {
  const char* name;
  int balance;
  int amount;
  int expected;
};
void PrintTo(const CoinCase& c, std::ostream* os) { *os << c.name; }

class CoinArithmeticTest : public GameSceneTest, public ::testing::WithParamInterface<CoinCase> {};

// The balance stops at the ends of the int range, both live and stored. INT_MAX - 5 plus 1000
// would pass the top by 995 and has to stay at INT_MAX.
TEST_P(CoinArithmeticTest, SaturatesInsteadOfWrapping) {
  const CoinCase& c = GetParam();
  Store(At(1, kIntro, c.balance));
  Open();
  Frame();

  gm().OnAddCoins(c.amount);

  EXPECT_EQ(gm().activeProfile.coins, c.expected);
  EXPECT_EQ(Stored()->coins, c.expected);
  // This counter takes the full amount even when the balance could not: in OneOverTheTop coins do
  // not move, yet 1 is counted.
  EXPECT_EQ(gm().EOLCoinsCollected, c.amount);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CoinArithmeticTest,
                         ::testing::Values(CoinCase{"Plain", 10, 5, 15}, CoinCase{"OneOverTheTop", INT_MAX, 1, INT_MAX},
                                           CoinCase{"DebugCoinsNearTheTop", INT_MAX - 5, 1000, INT_MAX},
                                           CoinCase{"BelowTheBottom", INT_MIN, -1, INT_MIN}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, RunScoreSaturatesOverWonLevelsAndBonus) {
  Open();
  Frame();
  // The won levels alone already exceed the range, so the sum must be limited while it is being
  // built, not just at the last addition.
  gm().previousLevelScores = {INT_MAX - 1, 5};
  gm().levelScore = 3;
  EXPECT_EQ(gm().LevelScore(), INT_MAX);

  // Clears the first half's values so that the second half tests nothing but the bonus addition.
  gm().previousLevelScores.clear();
  gm().levelScore = 0;
  gm().levelBonusScore = INT_MAX;
  gm().OnAddScore(10, true, true);
  EXPECT_EQ(gm().levelBonusScore, INT_MAX);
}

}  // namespace
