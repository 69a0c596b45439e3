#pragma once
// The engine's key-value preference store: strings and integers under string
// keys, kept in one SQLite database in the data directory.
//
// Every Set/Delete is committed before it returns, so a crash or a kill right
// after a write keeps it. A store that cannot be opened or written is logged
// at error level and never crashes the game: reads then give the fallback and
// writes report false.
#include <string>

namespace engine {

class Prefs {
 public:
  // How a value is stored. Another program, or an older build, may have put
  // something other than text or an integer under a key.
  enum class Stored { Absent, Text, Integer, Real, Blob };

  static bool HasKey(const std::string& key);
  // Absent also when the store is unavailable.
  static Stored TypeOf(const std::string& key);
  // The value whatever its type: text and blob bytes as stored, numbers in
  // decimal; empty when absent.
  static std::string GetRaw(const std::string& key);
  // The fallback when the key is absent, holds an integer, or the store is
  // unavailable.
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  // The fallback when the key is absent, holds text, or the store is
  // unavailable.
  static int GetInt(const std::string& key, int fallback = 0);

  // True once the value is committed to disk.
  static bool SetString(const std::string& key, const std::string& value);
  static bool SetInt(const std::string& key, int value);
  // Removing an absent key succeeds.
  static bool DeleteKey(const std::string& key);

  // Opens (creating when missing) the store at dbPath, closing any open one.
  // Without an explicit Open, the first use opens <DataDir>/prefs.sqlite3.
  // After a failed open the store stays unavailable until Open or Close.
  static bool Open(const std::string& dbPath);
  static void Close();
  static bool IsOpen();
  // The file of the open store, empty when none is open.
  static std::string OpenPath();
  // Rows written since the store was opened: grows with every save, so a
  // platform that must copy the store elsewhere (the browser) knows when.
  static long long ChangeCount();
};

}  // namespace engine
