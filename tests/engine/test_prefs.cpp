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

namespace fs = std::filesystem;
using engine::Log;
using engine::Paths;
using engine::Prefs;

namespace {

std::string MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "crowdig-prefs-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

bool LoggedErrorContaining(const std::string& part) {
  for (const Log::Entry& e : Log::Captured())
    if (e.level == engine::LogLevel::Error && e.text.find(part) != std::string::npos) return true;
  return false;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    Paths::SetDataDir(dir_);
    dbPath_ = Paths::Join(dir_, "prefs.sqlite3");
    ASSERT_TRUE(Prefs::Open(dbPath_));
    Log::ClearCaptured();
  }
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
  if (pid == 0) {
    bool ok = Prefs::Open(dbPath_);
    ok = ok && Prefs::SetString("GameData", "{\"coins\":250}");
    ok = ok && Prefs::SetInt("child", 2);
    ok = ok && Prefs::DeleteKey("before");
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
  Paths::SetDataDir(overrideDir + "//");
  EXPECT_EQ(Paths::DataDir(), overrideDir);
  EXPECT_TRUE(fs::is_directory(overrideDir));
  ::unsetenv("CROWDIG_DATA_DIR");

  EXPECT_EQ(Paths::Join("a", "b"), "a/b");
  EXPECT_EQ(Paths::Join("a/", "b"), "a/b");
  EXPECT_EQ(Paths::Join("a", ""), "a");
}

}  // namespace
