// The log file: timestamped lines, kept under a size limit by moving the
// full file to "<file>.1".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Writes through the process-wide Log into a fresh temporary directory, then reads crowdig.log and
// crowdig.log.1 back from disk. The helpers read lines, sizes and the text behind the timestamp;
// the fixture makes the directory and puts Log's settings back afterwards. Tests set the limit
// before the file, because opening a file can already move it aside. The cases cover line format,
// repeated moves, what a session finds at opening, and a line larger than the limit.
std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
// The temporary stream closes at the end of the statement, so the bytes are on disk before Log
// opens the file. Binary mode keeps the size exact.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
// Zero for a missing file, since file_size would throw and the old file does not exist until the
// first move.
uint64_t SizeOf(const fs::path& p) { return fs::exists(p) ? static_cast<uint64_t>(fs::file_size(p)) : 0; }
// The text after the timestamp.
std::string Text(const std::string& line) { return line.substr(line.find(' ') + 1); }

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "crowdig-log-XXXXXX").string();
    // mkdtemp writes the real name over the X characters in place, so the string must be writable
    // and dir_ is taken from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "crowdig.log";
    old_ = dir_ / "crowdig.log.1";
    Log::SetQuiet(true);
    Log::ClearCaptured();
  }
  // File, limit and captured lines are state of Log itself, and the next test would inherit them.
  void TearDown() override {
    Log::SetFile("");
    Log::SetFileLimit(Log::kDefaultFileLimit);
    Log::ClearCaptured();
    fs::remove_all(dir_);
  }
  fs::path dir_, file_, old_;
};

TEST_F(LogFileTest, FileLinesCarryTheTimeAndLevelButCapturedLinesStayPlain) {
  Log::SetFile(file_.string());
  Log::Info("level 3 loaded");
  Log::Warning("tap refused");
  Log::Error("cannot save");
  Log::SetFile("");

  const std::vector<std::string> lines = Lines(file_);
  ASSERT_EQ(lines.size(), 3u);
  const std::regex stamped(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z (.*)$)");
  // Info lines carry no level word; warnings and errors do.
  const char* texts[] = {"level 3 loaded", "warning: tap refused", "error: cannot save"};
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, stamped)) << lines[i];
    EXPECT_EQ(m[1], texts[i]);
  }
  // The headless report is built from these: no time in them, so a run's
  // report stays the same from one run to the next.
  ASSERT_EQ(Log::Captured().size(), 2u);
  // Three lines were written but two captured: the info line is left out, so the warning comes
  // first.
  EXPECT_EQ(Log::Captured()[0].text, "tap refused");
  EXPECT_EQ(Log::Captured()[1].text, "cannot save");
}

TEST_F(LogFileTest, FullFileMovesAsideAndWritingGoesOnInAFreshOne) {
  constexpr uint64_t kLimit = 300;
  Log::SetFileLimit(kLimit);
  Log::SetFile(file_.string());
  // About 40 bytes a line: several rotations.
  std::vector<std::string> written;
  for (int i = 0; i < 40; ++i) {
    written.push_back("line " + std::to_string(i));
    Log::Info(written.back());
    // Measured while Log still has the file open, so the limit must hold after each single line,
    // not just at the end.
    ASSERT_LE(SizeOf(file_), kLimit) << "after " << written.back();
    ASSERT_LE(SizeOf(old_), kLimit);
  }
  EXPECT_FALSE(fs::exists(dir_ / "crowdig.log.2")) << "one old file is kept";
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_TRUE(entry.path() == file_ || entry.path() == old_) << entry.path();

  // The two files hold the newest lines, in order, with none lost at the seam.
  std::vector<std::string> kept;
  // The old file goes first because its lines are the earlier ones.
  for (const std::string& l : Lines(old_)) kept.push_back(Text(l));
  for (const std::string& l : Lines(file_)) kept.push_back(Text(l));
  ASSERT_FALSE(Lines(old_).empty());
  ASSERT_FALSE(Lines(file_).empty());
  // Keeps the subtraction below from reaching before written.begin().
  ASSERT_LE(kept.size(), written.size());
  // A line is 24 bytes of stamp, a space, the text and a newline: 32 or 33 bytes, so nine fit in
  // 300. Forty lines make four moves, leaving 27 to 35 in the old file and 36 to 39 in the new
  // one.
  EXPECT_EQ(kept, std::vector<std::string>(written.end() - static_cast<long>(kept.size()), written.end()));
  EXPECT_GT(SizeOf(old_) + 40, kLimit) << "a file is moved aside only when the next line would not fit";
  EXPECT_TRUE(Log::Captured().empty()) << Log::Captured().front().text;
}

// What a new session finds in the data directory decides whether the file it
// opens is moved aside first.
struct OpenCase {
  // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* name;
  uint64_t limit;
  uint64_t existingBytes;
  bool hadOldFile;
  bool movedAside;
};
class LogFileAtOpen : public LogFileTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(LogFileAtOpen, FileAtTheLimitIsMovedAsideBeforeWriting) {
  const OpenCase& c = GetParam();
  // Has no newline and no space: an appended line follows the last x directly, and Text finds its
  // first space after the stamp.
  const std::string before(c.existingBytes, 'x');
  WriteFile(file_, before);
  if (c.hadOldFile) WriteFile(old_, "older session\n");
  Log::SetFileLimit(c.limit);
  Log::SetFile(file_.string());
  Log::Info("new session");
  Log::SetFile("");

  std::ifstream in(file_);
  const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(now.empty());
  if (c.movedAside) {
    EXPECT_EQ(Text(now), "new session\n");
    std::ifstream oldIn(old_);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(oldIn)), std::istreambuf_iterator<char>()), before)
        << "the full file replaces the older one";
  } else {
    EXPECT_EQ(now.substr(0, before.size()), before) << "appended to";
    EXPECT_EQ(Text(now.substr(before.size())), "new session\n");
    EXPECT_EQ(fs::exists(old_), c.hadOldFile);
  }
}
// The new line takes 37 bytes. 200 + 37 stays under 1000 and is appended; 990 + 37 = 1027 does not
// fit, so that file moves aside although it opened below the limit. A limit of 0 means none.
INSTANTIATE_TEST_SUITE_P(Table, LogFileAtOpen,
                         ::testing::Values(OpenCase{"UnderTheLimit", 1000, 200, false, false},
                                           OpenCase{"AtTheLimit", 1000, 1000, false, true},
                                           OpenCase{"OverTheLimitReplacesTheOldFile", 1000, 5000, true, true},
                                           // Fills the file when this line comes in.
                                           OpenCase{"NearlyFull", 1000, 990, true, true},
                                           OpenCase{"NoLimit", 0, 5000, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFileTest, LineLongerThanTheLimitGetsAFileOfItsOwn) {
  Log::SetFileLimit(100);
  Log::SetFile(file_.string());
  Log::Info("short");
  const std::string longLine(250, 'y');
  // 276 bytes against a limit of 100: "short" moves aside and this line goes into an empty file.
  // "after" then moves it aside in turn, replacing "short" in the old file.
  Log::Info(longLine);
  Log::Info("after");
  Log::SetFile("");
  ASSERT_EQ(Lines(old_).size(), 1u);
  EXPECT_EQ(Text(Lines(old_)[0]), longLine) << "written whole, not cut";
  ASSERT_EQ(Lines(file_).size(), 1u);
  EXPECT_EQ(Text(Lines(file_)[0]), "after");
}

}  // namespace
