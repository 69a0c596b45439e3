#include "engine/Log.h"

#include <cstdio>

namespace engine {

namespace {
struct LogState {
  std::FILE* file = nullptr;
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
}  // namespace

void Log::Info(const std::string& line) { Write(LogLevel::Info, line); }
void Log::Warning(const std::string& line) { Write(LogLevel::Warning, line); }
void Log::Error(const std::string& line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, const std::string& line) {
  LogState& s = State();
  if (level != LogLevel::Info || !s.quiet) std::fprintf(stderr, "%s%s\n", Prefix(level), line.c_str());
  if (s.file) {
    std::fprintf(s.file, "%s%s\n", Prefix(level), line.c_str());
    std::fflush(s.file);
  }
  // Bounded: a long session logs a line per save.
  if (s.all.size() >= 20000) s.all.erase(s.all.begin(), s.all.begin() + 10000);
  s.all.push_back({level, line});
  if (level != LogLevel::Info) s.captured.push_back({level, line});
}

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  if (!path.empty() && !s.file) Error("cannot open log file " + path + "; check that the data directory is writable");
}

void Log::SetQuiet(bool quiet) { State().quiet = quiet; }
const std::vector<Log::Entry>& Log::Captured() { return State().captured; }
const std::vector<Log::Entry>& Log::All() { return State().all; }
void Log::ClearCaptured() {
  State().captured.clear();
  State().all.clear();
}

}  // namespace engine
