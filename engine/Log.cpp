#include "engine/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {
struct LogState {
  std::FILE* file = nullptr;
  std::string path;
  // Bytes in the open file, counted so no write has to ask the file system.
  uint64_t fileBytes = 0;
  uint64_t fileLimit = Log::kDefaultFileLimit;
  bool quiet = false;
  std::vector<Log::Entry> captured;
  std::vector<Log::Entry> all;
  ~LogState() {
    if (file) std::fclose(file);
  }
};
LogState& State() {
  static LogState s;
  return s;
}
const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

// "2024-05-01T12:34:56.789Z ": when a line was written, for reading a file
// that spans several sessions.
void Timestamp(char (&out)[32]) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&secs, &utc);
  const size_t n = std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(out + n, sizeof out - n, ".%03dZ ", static_cast<int>(ms));
}

// Problems of the log file itself go to stderr and the captured lines only:
// writing them to the file could fail the same way again.
void Report(LogLevel level, const std::string& line) {
  LogState& s = State();
  std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
  s.all.push_back({level, line});
  s.captured.push_back({level, line});
}

void OpenFile(LogState& s) {
  s.file = std::fopen(s.path.c_str(), "a");
  std::error_code ec;
  const auto size = std::filesystem::file_size(s.path, ec);
  s.fileBytes = ec ? 0 : static_cast<uint64_t>(size);
}

// Moves the full file to "<path>.1", replacing the older one, and starts an
// empty file: one old file is kept, so the log never takes more than twice the limit.
void Rotate(LogState& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  std::error_code ec;
  std::filesystem::rename(s.path, s.path + ".1", ec);
  if (!ec) {
    OpenFile(s);
  } else {
    // Still keep the size bounded: start the file over instead.
    s.file = std::fopen(s.path.c_str(), "w");
    s.fileBytes = 0;
    Report(LogLevel::Warning, "cannot move the full log file " + s.path + " to " + s.path + ".1 (" + ec.message() +
                                  "); starting it over. Check that the data directory is writable");
  }
  if (!s.file) {
    Report(LogLevel::Error, "cannot reopen log file " + s.path +
                                " after moving it aside; no more lines go to it. Check that the data directory is writable");
  }
}
}  // namespace

void Log::Info(const std::string& line) { Write(LogLevel::Info, line); }
void Log::Warning(const std::string& line) { Write(LogLevel::Warning, line); }
void Log::Error(const std::string& line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, const std::string& line) {
  LogState& s = State();
  if (level != LogLevel::Info || !s.quiet) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
  if (s.file) {
    char stamp[32];
    Timestamp(stamp);
    const std::string text = std::string(stamp) + Prefix(level) + line + "\n";
    // A line longer than the limit still gets a file of its own.
    if (s.fileLimit > 0 && s.fileBytes > 0 && s.fileBytes + text.size() > s.fileLimit) Rotate(s);
    if (s.file) {
      std::fwrite(text.data(), 1, text.size(), s.file);
      std::fflush(s.file);
      s.fileBytes += text.size();
    }
  }
  // Bounded: a long session logs a line per save.
  if (s.all.size() >= 20000) s.all.erase(s.all.begin(), s.all.begin() + 10000);
  s.all.push_back({level, line});
  if (level != LogLevel::Info) s.captured.push_back({level, line});
}

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path = path;
  s.fileBytes = 0;
  if (path.empty()) return;
  OpenFile(s);
  // Left full by an earlier session.
  if (s.file && s.fileLimit > 0 && s.fileBytes >= s.fileLimit) Rotate(s);
  if (!s.file) Error("cannot open log file " + path + "; check that the data directory is writable");
}

void Log::SetFileLimit(uint64_t bytes) { State().fileLimit = bytes; }
void Log::SetQuiet(bool quiet) { State().quiet = quiet; }
const std::vector<Log::Entry>& Log::Captured() { return State().captured; }
const std::vector<Log::Entry>& Log::All() { return State().all; }
void Log::ClearCaptured() {
  State().captured.clear();
  State().all.clear();
}

}  // namespace engine
