/*
 * Exercises a persistent key-value store backed by SQLite, together with the lookup of the folder
 * it lives in. Both are static state shared by the whole process, so the base fixture opens the
 * store in a new temporary directory for each test and undoes that afterwards. Tests write through
 * Prefs, then reopen, fork a child or read the file over a second SQLite connection to tell what
 * reached disk from what is held in memory. Captured log entries are checked as a further result,
 * which is why they are cleared before the part under test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"

#include <sqlite3.h>

namespace fs = std::filesystem;
using engine::Log;
using engine::Paths;
using engine::Prefs;

namespace {

// mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and the
// same string then holds the real path. The caller has to remove the directory.
std::string MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "crowdig-prefs-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

int CountLogged(engine::LogLevel level, const std::string& part) {
  int n = 0;
  for (const Log::Entry& e : Log::Captured())
    if (e.level == level && e.text.find(part) != std::string::npos) ++n;
  return n;
}

bool LoggedErrorContaining(const std::string& part) {
  for (const Log::Entry& e : Log::Captured())
    if (e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos) return true;
  return false;
}

class PrefsTest : public ::testing::Test {
 protected:
  // An ASSERT that fails in SetUp makes gtest skip the test body, so tests can rely on an open
  // store. The log is cleared last, which keeps whatever opening wrote out of the expectations.
  void SetUp() override {
    dir_ = MakeTempDir();
    Paths::SetDataDir(dir_);
    dbPath_ = Paths::Join(dir_, "prefs.sqlite3");
    ASSERT_TRUE(Prefs::Open(dbPath_));
    Log::ClearCaptured();
  }
  // The store is closed before its folder is deleted, so that SQLite holds no open file in it. The
  // empty data directory drops the override, as the folder it named is about to vanish.
  void TearDown() override {
    Prefs::Close();
    Paths::SetDataDir("");
    fs::remove_all(dir_);
  }
  std::string dir_;
  std::string dbPath_;
};

TEST_F(PrefsTest, ValuesKeepTheirTypeAndTheStoreReadsBackAfterReopen) {
  EXPECT_TRUE(Prefs::SetString("name", "first"));
  EXPECT_TRUE(Prefs::SetString("name", "second"));
  EXPECT_TRUE(Prefs::SetInt("count", -7));
  // Text that would break SQL built from strings, and an embedded NUL.
  const std::string tricky = std::string("it's \"quoted\"; DROP TABLE prefs; --\0tail", 40);
  // The explicit length 40 covers 35 characters before the NUL, the NUL itself and the 4 of tail.
  // Without it the string would stop at the NUL and the test would not notice a value cut short
  // there.
  EXPECT_TRUE(Prefs::SetString("o'key", tricky));
  EXPECT_TRUE(Prefs::SetString("empty", ""));

  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dbPath_));

  EXPECT_EQ(Prefs::GetString("name"), "second");
  EXPECT_EQ(Prefs::GetInt("count"), -7);
  EXPECT_EQ(Prefs::GetString("o'key"), tricky);
  EXPECT_TRUE(Prefs::HasKey("empty"));
  EXPECT_EQ(Prefs::GetString("empty", "fallback"), "");
  // A value of the other type is not converted.
  EXPECT_EQ(Prefs::GetString("count", "none"), "none");
  EXPECT_EQ(Prefs::GetInt("name", 42), 42);
  EXPECT_EQ(Prefs::GetInt("absent", 5), 5);
  EXPECT_FALSE(Prefs::HasKey("absent"));
  EXPECT_TRUE(Log::Captured().empty());
}

TEST_F(PrefsTest, DeleteKeyRemovesOnlyThatKey) {
  Prefs::SetInt("NotFirstSession", 1);
  Prefs::SetInt("lastRandomLevelIndex", 3);
  EXPECT_TRUE(Prefs::DeleteKey("lastRandomLevelIndex"));
  EXPECT_TRUE(Prefs::DeleteKey("lastRandomLevelIndex"));  // absent: still fine
  EXPECT_FALSE(Prefs::HasKey("lastRandomLevelIndex"));
  EXPECT_EQ(Prefs::GetInt("NotFirstSession"), 1);
}

TEST_F(PrefsTest, FirstUseWithoutOpenUsesTheDataDirectory) {
  Prefs::Close();
  const std::string other = MakeTempDir() + "/nested/data/";
  Paths::SetDataDir(other);
  EXPECT_TRUE(Prefs::SetInt("k", 9));
  EXPECT_TRUE(Prefs::IsOpen());
  const std::string expected = other.substr(0, other.size() - 1) + "/prefs.sqlite3";
  EXPECT_EQ(Prefs::OpenPath(), expected);
  EXPECT_TRUE(fs::exists(expected));
  Prefs::Close();
  // The trailing slash costs one parent_path step of its own: /tmp/x/nested/data/ becomes
  // /tmp/x/nested/data, then /tmp/x/nested, then /tmp/x, the folder MakeTempDir created. TearDown
  // would miss it, since it removes only dir_.
  fs::remove_all(fs::path(other).parent_path().parent_path().parent_path());
}

// A committed write must survive the process dying without closing the store.
enum class Death { Exit, Kill };
class PrefsDurabilityTest : public PrefsTest, public ::testing::WithParamInterface<Death> {};

TEST_P(PrefsDurabilityTest, WritesBeforeADeathAreKept) {
  ASSERT_TRUE(Prefs::SetString("GameData", "{\"coins\":1}"));
  ASSERT_TRUE(Prefs::SetInt("before", 1));
  // The child opens its own connection: SQLite handles must not cross fork().
  Prefs::Close();

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves by _exit or SIGKILL, both of which skip destructors and atexit handlers, so
  // nothing closes the store on its behalf. It must not return from here either, or a second copy
  // of the test run would carry on.
  if (pid == 0) {
    bool ok = Prefs::Open(dbPath_);
    ok = ok && Prefs::SetString("GameData", "{\"coins\":250}");
    ok = ok && Prefs::SetInt("child", 2);
    ok = ok && Prefs::DeleteKey("before");
    // SIGKILL strikes before ok can be reported, so in this case the parent learns of a failed
    // write only from the values it reads back.
    if (GetParam() == Death::Kill) kill(getpid(), SIGKILL);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (GetParam() == Death::Kill) {
    ASSERT_TRUE(WIFSIGNALED(status));
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }

  ASSERT_TRUE(Prefs::Open(dbPath_));
  EXPECT_EQ(Prefs::GetString("GameData"), "{\"coins\":250}");
  EXPECT_EQ(Prefs::GetInt("child"), 2);
  EXPECT_FALSE(Prefs::HasKey("before"));
}

INSTANTIATE_TEST_SUITE_P(Deaths, PrefsDurabilityTest, ::testing::Values(Death::Exit, Death::Kill),
                         [](const auto& info) { return info.param == Death::Exit ? "Exit" : "SigKill"; });

TEST_F(PrefsTest, UnopenableLocationIsLoggedAndReadsGiveTheFallback) {
  Prefs::Close();
  // A regular file where a folder should be: fails even for root.
  const std::string blocker = Paths::Join(dir_, "blocker");
  std::ofstream(blocker) << "x";
  const std::string path = blocker + "/prefs.sqlite3";
  Log::ClearCaptured();

  EXPECT_FALSE(Prefs::Open(path));
  EXPECT_FALSE(Prefs::IsOpen());
  EXPECT_TRUE(LoggedErrorContaining(path));
  EXPECT_TRUE(LoggedErrorContaining("writable"));
  EXPECT_EQ(Prefs::GetString("GameData", "fb"), "fb");
  EXPECT_EQ(Prefs::GetInt("n", 3), 3);
  Log::ClearCaptured();
  // The data directory still holds a good prefs.sqlite3 from SetUp. A refusal here therefore also
  // shows that a failed Open is not followed by a quiet switch to that default store.
  EXPECT_FALSE(Prefs::SetString("GameData", "{}"));
  EXPECT_TRUE(LoggedErrorContaining("\"GameData\" was not saved"));
}

TEST_F(PrefsTest, DamagedFileIsLoggedAndLeftUntouched) {
  Prefs::Close();
  const std::string garbage(4096, 'Z');
  { std::ofstream(dbPath_, std::ios::binary | std::ios::trunc) << garbage; }
  Log::ClearCaptured();

  EXPECT_FALSE(Prefs::Open(dbPath_));
  EXPECT_TRUE(LoggedErrorContaining(dbPath_));
  EXPECT_TRUE(LoggedErrorContaining("move it away"));
  EXPECT_EQ(Prefs::GetString("GameData", "fb"), "fb");
  EXPECT_FALSE(Prefs::SetInt("n", 1));

  std::ifstream in(dbPath_, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, garbage);
}

TEST_F(PrefsTest, DataDirComesFromOverrideThenEnvironment) {
  const std::string envDir = Paths::Join(dir_, "from-env");
  ::setenv("CROWDIG_DATA_DIR", (envDir + "/").c_str(), 1);
  Paths::SetDataDir("");
  EXPECT_EQ(Paths::DataDir(), envDir);
  EXPECT_TRUE(fs::is_directory(envDir));

  const std::string overrideDir = Paths::Join(dir_, "override");
  // The variable is still set at this point, so the result shows that the override wins. Both
  // trailing slashes are dropped, and asking for the folder also creates it, since nothing here
  // made it.
  Paths::SetDataDir(overrideDir + "//");
  EXPECT_EQ(Paths::DataDir(), overrideDir);
  EXPECT_TRUE(fs::is_directory(overrideDir));
  ::unsetenv("CROWDIG_DATA_DIR");

  EXPECT_EQ(Paths::Join("a", "b"), "a/b");
  EXPECT_EQ(Paths::Join("a/", "b"), "a/b");
  EXPECT_EQ(Paths::Join("a", ""), "a");
}

// Storage trouble that passes: a read-only folder, a full disk, another
// process holding the write lock. Nothing written during it is lost, the
// store keeps its earlier content meanwhile, and the writes land on a later
// frame once the trouble ends.
enum class Trouble { ReadOnly, DiskFull, Locked };

class PrefsTroubleTest : public PrefsTest, public ::testing::WithParamInterface<Trouble> {
 protected:
  // Runs even when a failed ASSERT skipped End, so it lifts the trouble itself. Closing the second
  // connection rolls back its open transaction and frees the lock before the base fixture closes
  // the store.
  void TearDown() override {
    engine::PrefsTestAccess::ForceReadOnly(false);
    if (other_) sqlite3_close(other_);
    PrefsTest::TearDown();
  }
  void Begin() {
    switch (GetParam()) {
      case Trouble::ReadOnly:
        Prefs::Close();
        engine::PrefsTestAccess::ForceReadOnly(true);
        ASSERT_TRUE(Prefs::Open(dbPath_));
        ASSERT_TRUE(engine::PrefsTestAccess::ReadOnly());
        break;
      case Trouble::DiskFull: {
        // The file may not grow by a single page.
        ASSERT_TRUE(engine::PrefsTestAccess::Exec("PRAGMA max_page_count=" + std::to_string(PageCount())));
        break;
      }
      case Trouble::Locked:
        // A second connection is as foreign to the store's as another
        // process's: SQLite locks the file between them.
        ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &other_), SQLITE_OK);
        // EXCLUSIVE takes the write lock at once instead of at the first write. OnDisk still has
        // to read the file meanwhile, which works as long as readers are not shut out, as in
        // SQLite's WAL mode.
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        break;
    }
  }
  void End() {
    switch (GetParam()) {
      // Only the flag is cleared: the store is not reopened here, so it has to regain write access
      // by itself during the retries.
      case Trouble::ReadOnly: engine::PrefsTestAccess::ForceReadOnly(false); break;
      case Trouble::DiskFull: ASSERT_TRUE(engine::PrefsTestAccess::Exec("PRAGMA max_page_count=1073741823")); break;
      case Trouble::Locked:
        ASSERT_EQ(sqlite3_exec(other_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other_);
        other_ = nullptr;
        break;
    }
  }
  int PageCount() {
    sqlite3* db = nullptr;
    sqlite3_open(dbPath_.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  }
  // What another reader of the file sees: what is on disk.
  std::string OnDisk(const std::string& key) {
    sqlite3* db = nullptr;
    std::string out = "<absent>";
    if (sqlite3_open_v2(dbPath_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        // SQLite converts an integer column to text here, so a stored 5 reads as "5". The pointer
        // is valid only until the statement is finalized, hence the copy into out. A failed open
        // or query also ends as <absent>.
        if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Prefs::RetryPending();
  }
  sqlite3* other_ = nullptr;
};

TEST_P(PrefsTroubleTest, WritesAreKeptWhileTheStoreRefusesThemAndLandAfterwards) {
  ASSERT_TRUE(Prefs::SetString("GameData", "level 1"));
  ASSERT_TRUE(Prefs::SetInt("coins", 1));
  ASSERT_TRUE(Prefs::SetInt("old", 1));
  Begin();
  Log::ClearCaptured();

  // Large enough to need new pages of the file.
  const std::string level3 = "level 3 " + std::string(20000, 'x');
  // The value is 20,008 bytes, so with the page limit at the current size it cannot fit. The
  // integer and the delete that follow need little or no room, yet they are expected to be refused
  // as well: later changes wait with the one that is stuck.
  EXPECT_FALSE(Prefs::SetString("GameData", level3));
  EXPECT_FALSE(Prefs::SetInt("coins", 5));
  EXPECT_FALSE(Prefs::DeleteKey("old"));
  EXPECT_TRUE(Prefs::SavesPending());
  // The game reads back what it wrote.
  EXPECT_EQ(Prefs::GetString("GameData"), level3);
  EXPECT_EQ(Prefs::GetInt("coins"), 5);
  EXPECT_FALSE(Prefs::HasKey("old"));
  EXPECT_EQ(Prefs::TypeOf("coins"), Prefs::Stored::Integer);

  // Retries while the trouble lasts change nothing on disk.
  Frames(300);
  EXPECT_TRUE(Prefs::SavesPending());
  EXPECT_EQ(OnDisk("GameData"), "level 1");
  EXPECT_EQ(OnDisk("coins"), "1");

  End();
  Frames(100);
  EXPECT_FALSE(Prefs::SavesPending());
  EXPECT_EQ(OnDisk("GameData"), level3);
  EXPECT_EQ(OnDisk("coins"), "5");
  EXPECT_EQ(OnDisk("old"), "<absent>");
  // One warning for the whole trouble, then a quiet retry.
  EXPECT_EQ(CountLogged(engine::LogLevel::Warning, "retrying on later frames"), 1);
  EXPECT_EQ(CountLogged(engine::LogLevel::Error, "lost"), 0);

  // Writes go straight to disk again.
  EXPECT_TRUE(Prefs::SetInt("coins", 6));
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dbPath_));
  EXPECT_EQ(Prefs::GetInt("coins"), 6);
  EXPECT_EQ(Prefs::GetString("GameData"), level3);
}

INSTANTIATE_TEST_SUITE_P(Troubles, PrefsTroubleTest, ::testing::Values(Trouble::ReadOnly, Trouble::DiskFull, Trouble::Locked),
                         [](const auto& info) {
                           switch (info.param) {
                             case Trouble::ReadOnly: return "ReadOnlyFolder";
                             case Trouble::DiskFull: return "DiskFull";
                             default: return "LockedByAnotherConnection";
                           }
                         });

}  // namespace
