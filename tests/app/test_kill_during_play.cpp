// The game killed with SIGKILL at seeded random moments while it plays: after
// every kill the store is intact, the profile reads, progress never goes
// back, and the next start is clean. Only what the store holds is checked;
// the kill moments themselves depend on the machine's speed and need not
// repeat.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Reflect.h"

namespace fs = std::filesystem;
using engine::Json;

namespace {

constexpr int kKills = 15;

// Starts one headless run on the data in dataDir: the demo input wins a
// level, then the bot plays on and picks up coins. Its output goes to
// reportFile or nowhere. The run with a report is the last, clean one: it
// plays long enough for the bot to win whichever level the kills reached
// (the later levels are longer than 20 s).
pid_t StartRun(const fs::path& dataDir, const std::string& reportFile) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int devNull = ::open("/dev/null", O_WRONLY);
  ::dup2(devNull, STDOUT_FILENO);
  ::dup2(devNull, STDERR_FILENO);
  const std::string dir = dataDir.string();
  if (reportFile.empty())
    ::execl(CROWDIG_EXE, CROWDIG_EXE, "--headless", "--demo", "--bot", "--seconds", "20", "--data-dir", dir.c_str(), nullptr);
  else
    ::execl(CROWDIG_EXE, CROWDIG_EXE, "--headless", "--demo", "--bot", "--seconds", "90", "--data-dir", dir.c_str(), "--report",
            reportFile.c_str(), nullptr);
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

struct Progress {
  int level = 0;
  int coins = 0;
};

// What the next start would find. Opened for writing, as the game does, so a
// write-ahead log left by the kill is recovered first.
std::optional<Progress> Inspect(const fs::path& dbPath, std::string& problem) {
  sqlite3* db = nullptr;
  Progress p;
  auto fail = [&](const std::string& why) {
    problem = why;
    sqlite3_close(db);
    return std::nullopt;
  };
  if (!fs::exists(dbPath)) return p;  // killed before the store was created
  if (sqlite3_open(dbPath.string().c_str(), &db) != SQLITE_OK) return fail("cannot open the store");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  const std::string integrity = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "?";
  sqlite3_finalize(st);
  if (integrity != "ok") return fail("integrity_check: " + integrity);
  std::string text;
  // The table itself may not exist yet when the kill came at creation.
  if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'GameData'", -1, &st, nullptr) == SQLITE_OK) {
    if (sqlite3_step(st) == SQLITE_ROW) {
      if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
        sqlite3_finalize(st);
        return fail("GameData is not text");
      }
      text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  db = nullptr;
  if (text.empty()) return p;
  try {
    const Json j = Json::parse(text);
    p.level = j.at("currentLevel").get<int>();
    p.coins = j.at("coins").get<int>();
  } catch (const Json::exception& e) {
    problem = "GameData does not parse (" + std::string(e.what()) + "): " + text;
    return std::nullopt;
  }
  return p;
}

TEST(KillDuringPlay, StoreStaysIntactAndProgressNeverGoesBack) {
  std::string pattern = (fs::temp_directory_path() / "crowdig-kill-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path dataDir = dir / "data";
  const fs::path dbPath = dataDir / "prefs.sqlite3";

  // One whole run on this machine, as it is loaded now, spans the kill moments.
  const auto start = std::chrono::steady_clock::now();
  const pid_t first = StartRun(dataDir, "");
  ASSERT_GT(first, 0);
  const int firstStatus = Wait(first);
  ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << "status " << firstStatus;
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::string problem;
  std::optional<Progress> last = Inspect(dbPath, problem);
  ASSERT_TRUE(last) << problem;
  ASSERT_GE(last->level, 2) << "the demo run wins a level";

  std::mt19937 random(20261223);
  std::uniform_int_distribution<long long> moment(0, span.count());
  int killed = 0;
  for (int i = 0; i < kKills; ++i) {
    const pid_t pid = StartRun(dataDir, "");
    ASSERT_GT(pid, 0);
    ::usleep(static_cast<useconds_t>(moment(random)));
    ::kill(pid, SIGKILL);
    const int status = Wait(pid);
    if (WIFSIGNALED(status)) ++killed;
    else ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << i << " ended with status " << status;

    const std::optional<Progress> now = Inspect(dbPath, problem);
    ASSERT_TRUE(now) << "after kill " << i << ": " << problem;
    EXPECT_GE(now->level, last->level) << "after kill " << i;
    EXPECT_GE(now->coins, last->coins) << "after kill " << i;
    last = now;
  }
  // Most moments fall inside a run; the count only shows the test did kill.
  EXPECT_GT(killed, 0);

  // The next start reads the store without complaint and plays on.
  const fs::path report = dir / "report.json";
  const int status = Wait(StartRun(dataDir, report.string()));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  Json j;
  ASSERT_NO_THROW(j = Json::parse(std::ifstream(report))) << "the clean run writes its report";
  for (const Json& line : j.at("log")) {
    const std::string text = line.at("text").get<std::string>();
    EXPECT_EQ(text.find("unreadable"), std::string::npos) << text;
    EXPECT_EQ(text.find("repaired"), std::string::npos) << text;
    EXPECT_EQ(text.find("preference store"), std::string::npos) << text;
  }
  EXPECT_GT(j.at("currentLevel").get<int>(), last->level);
  fs::remove_all(dir);
}

}  // namespace
