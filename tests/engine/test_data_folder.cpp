// The data folder of earlier builds sat one level too deep (<data>/crowdig/);
// a start moves it up without losing the save or splitting it from its journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Paths.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}
std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
  const char* name;
  std::vector<std::string> old;    // files in <data>/crowdig/
  std::vector<std::string> there;  // files already in <data>/
  bool moved;
};

class DoubledDataFolder : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("crowdig_doubled_" + std::string(GetParam().name) + "_" +
                                        std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(DoubledDataFolder, MovesUpOnlyWhenNothingClashes) {
  const Case& c = GetParam();
  fs::create_directories(dir_);
  for (const std::string& f : c.old) Write(dir_ / "crowdig" / f, "old " + f);
  for (const std::string& f : c.there) Write(dir_ / f, "new " + f);

  EXPECT_EQ(engine::Paths::MoveDoubledDataFolder(dir_.string()), c.moved || c.old.empty());

  if (c.moved) {
    EXPECT_FALSE(fs::exists(dir_ / "crowdig"));
    for (const std::string& f : c.old) EXPECT_EQ(Read(dir_ / f), "old " + f) << f;
  } else {
    // Nothing is lost or overwritten: both copies stay where they were.
    for (const std::string& f : c.old) EXPECT_EQ(Read(dir_ / "crowdig" / f), "old " + f) << f;
  }
  for (const std::string& f : c.there) EXPECT_EQ(Read(dir_ / f), "new " + f) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DoubledDataFolder,
    ::testing::Values(Case{"SaveWithJournal", {"prefs.sqlite3", "prefs.sqlite3-wal", "crowdig.log"}, {}, true},
                      Case{"OtherFilesAlreadyThere", {"prefs.sqlite3"}, {"notes.txt"}, true},
                      Case{"SaveInBoth", {"prefs.sqlite3", "prefs.sqlite3-wal"}, {"prefs.sqlite3"}, false},
                      Case{"NoOldFolder", {}, {"prefs.sqlite3"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
