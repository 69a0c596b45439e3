// The store refusing writes for a while (a read-only data folder, another
// process holding its lock): the game plays on the progress it read, keeps
// what it could not save, tells the player once, and saves it all when the
// store takes writes again. Progress never goes back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>

#include "GameSceneFixture.h"
#include "engine/UI.h"

using crowdig_test::GameSceneTest;
using engine::Json;
using engine::LogLevel;
using engine::Prefs;
using engine::PrefsTestAccess;
using Framework::DataManager;

namespace {

enum class Trouble { ReadOnly, Locked };

class StoreTroubleTest : public GameSceneTest, public ::testing::WithParamInterface<Trouble> {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    menuManagerJson()["saveNoticeLabel"] = "#saveNotice";
    crowdig_test::SceneObject(scene_, "Canvas/PersistentView")["children"].push_back(
        {{"name", "SaveNotice"}, {"id", "saveNotice"}, {"active", false}, {"components", Json::array({{{"type", "Text"}}})}});
  }
  void TearDown() override {
    PrefsTestAccess::ForceReadOnly(false);
    if (other_) sqlite3_close(other_);
    GameSceneTest::TearDown();
  }
  std::string DbPath() const { return (dir_ / "data" / "prefs.sqlite3").string(); }
  void Begin() {
    if (GetParam() == Trouble::ReadOnly) {
      Prefs::Close();
      PrefsTestAccess::ForceReadOnly(true);
      ASSERT_TRUE(Prefs::Open(DbPath()));
      return;
    }
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other_), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void End() {
    if (GetParam() == Trouble::ReadOnly) {
      PrefsTestAccess::ForceReadOnly(false);
      return;
    }
    ASSERT_EQ(sqlite3_exec(other_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other_);
    other_ = nullptr;
  }
  // The profile as another reader of the file sees it: what is on disk.
  Json OnDisk() const {
    sqlite3* db = nullptr;
    Json out;
    if (sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'GameData'", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        out = Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  engine::Text& Notice() { return *Object("Canvas/PersistentView/SaveNotice").GetComponent<engine::Text>(); }
  bool NoticeShown() { return Object("Canvas/PersistentView/SaveNotice").activeSelf(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  sqlite3* other_ = nullptr;
};

TEST_P(StoreTroubleTest, PlaysOnTheStoredProgressAndSavesItWhenTheStoreIsBack) {
  Open();
  Frame();
  WinAndReload();
  gm().OnAddCoins(40);
  ASSERT_EQ(OnDisk()["currentLevel"], 2);
  ASSERT_EQ(OnDisk()["coins"], 40);

  Begin();
  engine::Log::ClearCaptured();
  Restart();
  Frame();
  // The progress that was read, not a fresh profile.
  EXPECT_EQ(gm().activeProfile.currentLevel, 2);
  EXPECT_EQ(gm().activeProfile.coins, 40);

  for (int i = 0; i < 3; ++i) gm().OnAddCoins(5);
  WinAndReload();
  Frames(200);
  // The next level instance plays on what could not be saved.
  EXPECT_EQ(gm().activeProfile.currentLevel, 3);
  EXPECT_EQ(gm().activeProfile.coins, 55);
  EXPECT_TRUE(Prefs::SavesPending());
  EXPECT_TRUE(NoticeShown());
  EXPECT_NE(Notice().text.find("can't be saved right now"), std::string::npos) << Notice().text;
  EXPECT_EQ(OnDisk()["currentLevel"], 2) << "the store keeps its content while it refuses writes";
  EXPECT_EQ(OnDisk()["coins"], 40);

  End();
  Frames(100);
  EXPECT_FALSE(Prefs::SavesPending());
  EXPECT_FALSE(NoticeShown());
  EXPECT_EQ(OnDisk()["currentLevel"], 3);
  EXPECT_EQ(OnDisk()["coins"], 55);
  int warnings = 0;
  for (const engine::Log::Entry& e : engine::Log::Captured())
    if (e.level == LogLevel::Warning && e.text.find("retrying on later frames") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1) << "one notice for the whole trouble";

  Restart();
  Frame();
  EXPECT_EQ(gm().activeProfile.currentLevel, 3);
  EXPECT_EQ(gm().activeProfile.coins, 55);
}

INSTANTIATE_TEST_SUITE_P(Troubles, StoreTroubleTest, ::testing::Values(Trouble::ReadOnly, Trouble::Locked),
                         [](const auto& info) { return info.param == Trouble::ReadOnly ? "ReadOnlyFolder" : "LockedByAnotherConnection"; });

// A store that cannot be read at all: the progress in it is unknown, so the
// game plays a new profile it never saves, and the file stays as it is.
TEST_F(GameSceneTest, UnreadableStoreIsNeverOverwrittenByANewProfile) {
  menuManagerJson()["saveNoticeLabel"] = "#saveNotice";
  crowdig_test::SceneObject(scene_, "Canvas/PersistentView")["children"].push_back(
      {{"name", "SaveNotice"}, {"id", "saveNotice"}, {"active", false}, {"components", Json::array({{{"type", "Text"}}})}});
  const std::string dbPath = (dir_ / "data" / "prefs.sqlite3").string();
  Prefs::Close();
  const std::string garbage(4096, 'Z');
  { std::ofstream(dbPath, std::ios::binary | std::ios::trunc) << garbage; }
  ASSERT_FALSE(Prefs::Open(dbPath));

  Open();
  Frame();
  EXPECT_TRUE(DataManager::SavesHeld());
  EXPECT_EQ(gm().activeProfile.currentLevel, 1);
  gm().OnAddCoins(5);
  WinAndReload();
  RunFor(20);
  // The session's own progress carries over its levels.
  EXPECT_EQ(gm().activeProfile.currentLevel, 2);
  EXPECT_EQ(gm().activeProfile.coins, 5);
  engine::GameObject& notice = Object("Canvas/PersistentView/SaveNotice");
  EXPECT_TRUE(notice.activeSelf());
  EXPECT_NE(notice.GetComponent<engine::Text>()->text.find("won't be saved"), std::string::npos);

  // Even once the file is readable again, what this session played is not
  // written over it.
  Prefs::Close();
  std::ifstream in(dbPath, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), garbage);
}

}  // namespace
