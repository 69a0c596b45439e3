#pragma once
// The engine's log: plain text lines at three levels, to stderr and to
// <data dir>/crowdig.log. Lines at warning and error level are also kept in
// memory so the headless runner can report them. In the file each line starts
// with its UTC time; the file is kept under a size limit by moving it to
// "<file>.1" (replacing the one before) when the next line would pass it.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(const std::string& line);
  static void Warning(const std::string& line);
  static void Error(const std::string& line);
  static void Write(LogLevel level, const std::string& line);

  // Opens (appending) the log file; an empty path closes it. A file already
  // at the size limit is moved aside first.
  static void SetFile(const std::string& path);
  // Most bytes the log file grows to before it is moved aside; 0 is no limit.
  // Takes effect from the next line written or file opened.
  static void SetFileLimit(uint64_t bytes);
  static constexpr uint64_t kDefaultFileLimit = 1024 * 1024;
  // Stops echoing info lines to stderr (warnings and errors always go there).
  static void SetQuiet(bool quiet);

  struct Entry {
    LogLevel level;
    std::string text;
  };
  // Warnings and errors since the last ClearCaptured, in order.
  static const std::vector<Entry>& Captured();
  // Every line, info included, since the last ClearCaptured (tests read this).
  static const std::vector<Entry>& All();
  static void ClearCaptured();
};

}  // namespace engine
