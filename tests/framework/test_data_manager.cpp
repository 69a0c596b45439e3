/*
 * Drives DataManager's static functions against a throwaway directory and preference store, then
 * looks for the effect in the stored preference text, the files on disk and the engine log. The
 * fixture points Paths and Prefs at a new temporary directory before each of its tests and undoes
 * that afterwards, because both are process-wide state. Profile storage is exercised through
 * preferences and, after SetUsePrefs(false), through a file. Expected log lines are searched in
 * Log::All(), while an empty Log::Captured() means that nothing beyond informational lines was
 * logged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/FieldCodecs.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"
#include "framework/DataManager.h"
#include "framework/PlayerGameProfile.h"
#include "framework/RvConfig.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::Prefs;
using Framework::DataManager;
using Framework::DataManagerTestAccess;
using Framework::LevelsCycle;
using Framework::PlayerGameProfile;

namespace {

// Matches a substring at one level, so a test pins the telling part of a message, such as a path
// or key, and not its whole wording.
bool Logged(engine::LogLevel level, const std::string& part) {
  for (const Log::Entry& e : Log::All())
    if (e.level == level && e.text.find(part) != std::string::npos) return true;
  return false;
}
// Compares the whole line, unlike Logged: "Reading from pref: GameData" does not match a line that
// continues with a longer key.
bool LoggedInfo(const std::string& line) {
  for (const Log::Entry& e : Log::All())
    if (e.level == engine::LogLevel::Info && e.text == line) return true;
  return false;
}

// Binary mode keeps byte order marks and line feeds as stored. A missing file reads as an empty
// string, so comparing with non-empty text also proves that the file exists.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Creates the parent folders, so tests can place files before DataManager has made any directory.
// The temporary stream closes at the end of the statement, which puts the bytes on disk before the
// next call reads them.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Each test gets its own data directory and preference store.
class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crowdig-data-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real directory name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    engine::Paths::SetDataDir(dir_.string());
    ASSERT_TRUE(Prefs::Open((dir_ / "prefs.sqlite3").string()));
    // Drops entries left by earlier tests or by opening the store, so that later
    // Captured().empty() checks cover just the test's own calls.
    Log::ClearCaptured();
  }
  // Runs even after a failed ASSERT, so a test that switched to file mode cannot leave that static
  // switch set for the next one. The store is closed before the directory holding its file is
  // removed.
  void TearDown() override {
    DataManagerTestAccess::ResetUsePrefs();
    Prefs::Close();
    engine::Paths::SetDataDir("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Compared byte for byte, so it pins the member order and the absence of spaces as well as the
// values. It must change together with FreshProfileWithCycleA, whose serialized form it is.
const char* kFreshProfileText =
    R"({"currentLevel":1,"bestScore":0,"coins":0,"currentAdCycle":1,"unlockedShopItemsType_1":[0],)"
    R"("unlockedShopItemsType_2":[0],"activeShopItemIndex":0,"activeShopItemType_1_Index":0,)"
    R"("activeShopItemType_2_Index":0,"activeThemeIndex":0,)"
    R"("currentLevelsCycleData":{"cycleName":"Cycle A","cycleIndex":0,"levelNumbers":[1,2,3]},"progressToReward":0})";

PlayerGameProfile FreshProfileWithCycleA() {
  PlayerGameProfile p;
  p.currentLevelsCycleData = LevelsCycle{"Cycle A", 0, {1, 2, 3}};
  return p;
}

TEST_F(DataManagerTest, FirstStartHasNoProfileThenHoldsTheExactSaveText) {
  // A store without the key gives no profile and is not an error, which the empty capture at the
  // end of the test confirms.
  EXPECT_FALSE(DataManager::PlayerGameProfileData().has_value());
  EXPECT_TRUE(LoggedInfo("Reading from pref: GameData"));

  DataManager::SetPlayerGameProfileData(FreshProfileWithCycleA());
  EXPECT_TRUE(LoggedInfo("Saving to pref: GameData"));
  EXPECT_EQ(Prefs::GetString("GameData"), kFreshProfileText);
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(DataManagerTest, RoundTripKeepsEveryFieldAndListOrder) {
  // The values differ from the fresh profile's, so a member dropped on save or load shows up as a
  // mismatch. The item lists are deliberately unsorted to catch reordering, and coins holds the
  // largest 32-bit signed value.
  PlayerGameProfile p;
  p.currentLevel = 37;
  p.bestScore = 912;
  p.coins = 2147483647;
  p.currentAdCycle = 4;
  p.unlockedShopItemsType_1 = {0, 5, 2, 9};
  p.unlockedShopItemsType_2 = {0, 3, 1};
  p.activeShopItemIndex = 6;
  p.activeShopItemType_1_Index = 2;
  p.activeShopItemType_2_Index = 3;
  p.activeThemeIndex = 1;
  // The quotes need JSON escaping and the last character is two UTF-8 bytes, so the name checks
  // both on the way out and back.
  p.currentLevelsCycleData = LevelsCycle{"Random 0421 \"quoted\" \xC3\xA9", 7, {4, 1, 3, 2}};
  // A negative progress must come back as -12, not clamped to zero.
  p.SetRewardProgress(-12);
  DataManager::SetPlayerGameProfileData(p);

  const auto back = DataManager::PlayerGameProfileData();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, p);
  EXPECT_EQ(back->RewardProgress(), -12);
}

TEST_F(DataManagerTest, MembersMissingFromTheTextKeepConstructorValues) {
  // The nested cycle is partial too: cycleIndex becomes 2 while its name and level numbers keep
  // their defaults. The unknown member is ignored rather than making the text unreadable.
  Prefs::SetString("GameData", R"({"coins":55,"currentLevelsCycleData":{"cycleIndex":2},"someNewerMember":true})");
  const auto p = DataManager::PlayerGameProfileData();
  ASSERT_TRUE(p.has_value());
  PlayerGameProfile expected;
  expected.coins = 55;
  expected.currentLevelsCycleData.cycleIndex = 2;
  EXPECT_EQ(*p, expected);
}

// Unreadable stored text: no profile, a logged error naming the key, and the
// text parked under a backup key instead of being lost at the next save.
class UnreadableGameDataTest : public DataManagerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableGameDataTest, IsBackedUpAndGivesNoProfile) {
  const std::string bad = GetParam();
  Prefs::SetString("GameData", bad);

  EXPECT_FALSE(DataManager::PlayerGameProfileData().has_value());
  EXPECT_EQ(Prefs::GetString("GameData.unreadable"), bad);
  EXPECT_TRUE(Logged(engine::LogLevel::Error,
                     "GameData holds unreadable text; kept it under GameData.unreadable and starting a new profile"));
}

// The texts cover broken syntax, a cut-off object, the wrong top-level type and wrong member
// types. 4294967296 is 2^32, which would become 0 if simply narrowed to 32 bits, so it must be
// rejected. One bad list element is enough to reject the whole record.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadableGameDataTest,
                         ::testing::Values("not json at all", R"({"coins":12,)", "[1,2,3]", "42",
                                           R"({"coins":"many"})", R"({"currentLevel":4294967296})",
                                           R"({"unlockedShopItemsType_1":[0,null]})",
                                           R"({"currentLevelsCycleData":{"levelNumbers":[1,"x"]}})"));

TEST_F(DataManagerTest, LaterUnreadableTextsNeverOverwriteEarlierBackups) {
  // The first text takes GameData.unreadable; the second finds that key occupied and moves on to
  // the suffix .2. The third read sees text that is already kept, so no .3 appears.
  Prefs::SetString("GameData", "first bad");
  DataManager::PlayerGameProfileData();
  Prefs::SetString("GameData", "second bad");
  DataManager::PlayerGameProfileData();
  // Read again before any save: the same text needs no third copy.
  DataManager::PlayerGameProfileData();

  EXPECT_EQ(Prefs::GetString("GameData.unreadable"), "first bad");
  EXPECT_EQ(Prefs::GetString("GameData.unreadable.2"), "second bad");
  EXPECT_FALSE(Prefs::HasKey("GameData.unreadable.3"));
  EXPECT_TRUE(Logged(engine::LogLevel::Error, "kept it under GameData.unreadable.2"));
}

TEST_F(DataManagerTest, FileModeReplacesTheFileAndEndsWithOneLineFeed) {
  DataManagerTestAccess::SetUsePrefs(false);
  const fs::path file = dir_ / "GameData" / DataManagerTestAccess::ProfileFileName();

  EXPECT_FALSE(DataManager::PlayerGameProfileData().has_value());
  // An absent file is passed over without the line that announces a read, whereas preference mode
  // logs its read even when the key is missing.
  EXPECT_FALSE(Logged(engine::LogLevel::Info, "Reading from file:"));

  PlayerGameProfile big = FreshProfileWithCycleA();
  // Twelve items make this text longer than kFreshProfileText, which sets up the overwrite below.
  big.unlockedShopItemsType_1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  DataManager::SetPlayerGameProfileData(big);
  EXPECT_TRUE(LoggedInfo("Directory.CreateDirectory: " + (dir_ / "GameData").string()));

  // A shorter record over a longer one must leave no tail of the old text.
  DataManager::SetPlayerGameProfileData(FreshProfileWithCycleA());
  EXPECT_EQ(ReadBytes(file), std::string(kFreshProfileText) + "\n");
  // File mode must leave the preference key untouched.
  EXPECT_FALSE(Prefs::HasKey("GameData"));

  const auto back = DataManager::PlayerGameProfileData();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, FreshProfileWithCycleA());
  EXPECT_TRUE(LoggedInfo("Reading from file: " + file.string()));
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(DataManagerTest, WriteErrorsAreLoggedNotThrown) {
  // Only the save directory is created; another missing folder is an error.
  EXPECT_NO_THROW(DataManager::WriteJson("NoSuchFolder", "x.json", "{}"));
  // The failure surfaces as a log entry with the full target path, since the caller gets no
  // exception.
  EXPECT_TRUE(Logged(engine::LogLevel::Error, (dir_ / "NoSuchFolder" / "x.json").string()));
  EXPECT_TRUE(fs::is_directory(dir_ / "GameData"));
  EXPECT_FALSE(fs::exists(dir_ / "NoSuchFolder"));
}

TEST_F(DataManagerTest, ReadJsonToStringHonoursByteOrderMarks) {
  // The accented letter takes two bytes in UTF-8 and the emoji four. In UTF-16 the emoji is a
  // surrogate pair, so a reader that converts unit by unit would fail here.
  const std::string utf8 = "{\"n\":\"\xC3\xA9\xF0\x9F\x98\x80\"}";
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Writes the byte order mark, then each 16-bit unit in the chosen order: 0x00E9 becomes 00 E9
  // big-endian and E9 00 little-endian.
  auto utf16 = [](bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : std::u16string(u"{\"n\":\"\u00E9\U0001F600\"}")) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += bigEndian ? hi : lo;
      bytes += bigEndian ? lo : hi;
    }
    return bytes;
  };
  const std::string utf16le = utf16(false), utf16be = utf16(true);
  // Four encodings of one text must yield the same UTF-8 string, with the mark itself stripped.
  const Case cases[] = {{"plain.json", utf8}, {"bom8.json", "\xEF\xBB\xBF" + utf8}, {"le.json", utf16le}, {"be.json", utf16be}};
  for (const Case& c : cases) {
    WriteBytes(dir_ / "GameData" / c.name, c.bytes);
    EXPECT_EQ(DataManager::ReadJsonToString("GameData", c.name), utf8) << c.name;
  }
  EXPECT_EQ(DataManager::ReadJsonToString("GameData", "missing.json"), "");
}

TEST_F(DataManagerTest, ReadJsonToObjectParsesOrReportsTheFile) {
  WriteBytes(dir_ / "GameData" / "ok.json", R"({"a":[1,2]})");
  WriteBytes(dir_ / "GameData" / "bad.json", "{oops");
  const auto ok = DataManager::ReadJsonToObject("ok.json");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ((*ok)["a"][1], 2);
  // Malformed and missing files both give no value; for the malformed one the log must also name
  // the path.
  EXPECT_FALSE(DataManager::ReadJsonToObject("bad.json").has_value());
  EXPECT_TRUE(Logged(engine::LogLevel::Error, (dir_ / "GameData" / "bad.json").string()));
  EXPECT_FALSE(DataManager::ReadJsonToObject("missing.json").has_value());
}

TEST_F(DataManagerTest, JsonStringsComeOldestFirstAndSkipOtherFiles) {
  // Sleeps only separate the creation stamps (the clock is coarse).
  WriteBytes(dir_ / "Debris" / "a.json", "A");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteBytes(dir_ / "Debris" / "b.txt", "B");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  WriteBytes(dir_ / "Debris" / "c.json", "C");
  fs::create_directories(dir_ / "Debris" / "d.json");  // a folder, not a file

  const auto texts = DataManager::GetJsonStringsFromAllFiles("Debris");
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "C"}));
  // This listing keeps b.txt and leaves out just the folder; the extension filter belongs to
  // GetJsonStringsFromAllFiles.
  const auto files = DataManager::GetAllFilesContent("Debris");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path().filename(), "a.json");
  EXPECT_EQ(files[1].path().filename(), "b.txt");
  EXPECT_EQ(files[2].path().filename(), "c.json");
  // Listing also makes sure the save directory exists.
  EXPECT_TRUE(fs::is_directory(dir_ / "GameData"));
  // Listing a missing folder throws, unlike WriteJson, which logs the error and returns.
  EXPECT_THROW(DataManager::GetAllFilesContent("NoSuchFolder"), fs::filesystem_error);
}

TEST_F(DataManagerTest, DeletingKeepsSubfoldersAndIgnoresMissingFiles) {
  WriteBytes(dir_ / "GameData" / "one.json", "1");
  WriteBytes(dir_ / "GameData" / "two.json", "2");
  WriteBytes(dir_ / "GameData" / "keep" / "inner.json", "3");
  // Takes just a file name and works inside GameData.
  DataManager::DeleteProcessedDebrisFile("one.json");
  EXPECT_FALSE(fs::exists(dir_ / "GameData" / "one.json"));
  DataManager::DeleteFile("GameData", "never-there.json");
  // Removes the files directly in the folder without descending, so keep/inner.json survives.
  DataManager::DeleteAllFilesInDir("GameData");
  EXPECT_FALSE(fs::exists(dir_ / "GameData" / "two.json"));
  EXPECT_TRUE(fs::exists(dir_ / "GameData" / "keep" / "inner.json"));
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(DataManagerTest, PathsOutsideTheDataDirectoryAreRefused) {
  // A file beside the data directory that a traversal would reach.
  const fs::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside.json");
  WriteBytes(outside, "secret");
  const std::string up = "../" + outside.filename().string();
  WriteBytes(dir_ / "GameData" / "x.json", "{}");

  struct Case {
    std::string directory, fileName;
  };
  // Each pair leaves the data directory another way: through the folder, through the file name,
  // through a climb in mid-path, or through an absolute path in either argument. The last pair
  // stays inside but has an empty file name, which is refused as well.
  const Case cases[] = {
      {"..", outside.filename().string()}, {"GameData", up}, {"GameData/../..", outside.filename().string()},
      {dir_.parent_path().string(), outside.filename().string()}, {"GameData", outside.string()}, {"GameData", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + " | " + c.fileName);
    Log::ClearCaptured();
    EXPECT_EQ(DataManager::ReadJsonToString(c.directory, c.fileName), "");
    DataManager::WriteJson(c.directory, c.fileName, "overwritten");
    DataManager::DeleteFile(c.directory, c.fileName);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "refused"));
    // Checked after the write and the delete, so intact content shows that neither reached the
    // file.
    EXPECT_EQ(ReadBytes(outside), "secret");
  }
  EXPECT_EQ(DataManager::GetFullPath("../elsewhere"), "");
  EXPECT_TRUE(DataManager::GetAllFilesContent("..").empty());
  EXPECT_FALSE(DataManager::ReadJsonToObject(up).has_value());
  // This path resolves to the data directory itself, where clearing files would delete the
  // preference store.
  DataManager::DeleteAllFilesInDir("GameData/..");
  EXPECT_TRUE(fs::exists(dir_ / "GameData" / "x.json"));
  EXPECT_TRUE(fs::exists(dir_ / "prefs.sqlite3"));
  // The file lies beside dir_, so TearDown's remove_all would not reach it.
  fs::remove(outside);
}

TEST(DataManagerHex, ConvertsBothWays) {
  // Output is upper case with two digits per byte, so 10 becomes 0A with its leading zero. Parsing
  // accepts either case, even mixed.
  EXPECT_EQ(DataManager::ByteArrayToHex({10, 255}), "0AFF");
  EXPECT_EQ(DataManager::ByteArrayToHex({}), "");
  EXPECT_EQ(DataManager::ByteArrayToHex({0, 1, 0x7f, 0x80}), "00017F80");
  EXPECT_EQ(DataManager::StringToByteArray("0aff"), (std::vector<std::uint8_t>{10, 255}));
  EXPECT_EQ(DataManager::StringToByteArray("0AfF"), (std::vector<std::uint8_t>{10, 255}));
  EXPECT_TRUE(DataManager::StringToByteArray("").empty());
}

TEST(DataManagerHex, RejectsMalformedText) {
  struct Case {
    const char* hex;
    const char* mentions;
  };
  // Messages must give the odd length or the first bad character with its zero-based position. No
  // prefix or separator is skipped: "0x1f" fails at the x in position 1.
  const Case cases[] = {{"0af", "odd length 3"}, {"0g", "'g' at position 1"}, {"zz00", "'z' at position 0"},
                        {"0x1f", "'x' at position 1"}, {"12 4", "' ' at position 2"}};
  for (const Case& c : cases) {
    try {
      DataManager::StringToByteArray(c.hex);
      // Reached only when nothing was thrown, which would otherwise pass silently.
      ADD_FAILURE() << c.hex << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.hex << ": " << e.what();
    }
  }
}

// The reserved record hooks share the profile's key and file name; they must
// not clobber the saved profile or leave a file behind.
TEST_F(DataManagerTest, ReservedRecordHooksLeaveTheSavedProfileAlone) {
  DataManager::SetPlayerGameProfileData(FreshProfileWithCycleA());
  PlayerGameProfile other = FreshProfileWithCycleA();
  other.coins = 99;
  // The differing coin count would show up in the stored text if this call wrote to the shared
  // key.
  DataManager::SaveData(other, "GameData", "_playerGameProfile.json");
  EXPECT_EQ(Prefs::GetString("GameData"), kFreshProfileText);
  // The load returns a default profile even though a saved one exists under that key.
  EXPECT_EQ(DataManager::LoadData<PlayerGameProfile>("GameData", "_playerGameProfile.json"), PlayerGameProfile{});
  // rfind with position 0 acts as a starts-with test, so SQLite's side files, which extend the
  // database name, are accepted while any other entry fails.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind("prefs.sqlite3", 0), 0u) << e.path();
}

TEST(Records, RvConfigsSerializeInDeclarationOrder) {
  // Compares text rather than parsed JSON, because parsing would hide a change in member order.
  EXPECT_EQ(engine::ToJsonText(Framework::RvConfig{"win", "a1", "i1"}),
            R"({"placementName":"win","rvIdAndroid":"a1","rvIdIos":"i1"})");
  EXPECT_EQ(engine::ToJsonText(Framework::ActiveRvConfig{"win", "a1"}), R"({"placementName":"win","rvId":"a1"})");
}

}  // namespace
