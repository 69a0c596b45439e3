#pragma once
// Storage of the player profile, plus small file helpers for JSON files under
// the persistent data directory. A static class: it holds no state beyond two
// fixed settings.
//
// The profile is the compact JSON text of PlayerGameProfile under the
// preference key "GameData". Every directory and file name argument is
// relative to the data directory; absolute paths and ".." are refused (logged
// at error level, nothing done, empty result) so a bad name can never touch
// files outside it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Reflect.h"
#include "framework/PlayerGameProfile.h"

namespace Framework {

class DataManagerTestAccess;

class DataManager {
 public:
  DataManager() = delete;

  // The stored profile, or none on a first start. A stored text that cannot be
  // read is copied to "GameData.unreadable" (.2, .3, ... when taken), logged,
  // and gives none, so the caller starts a new profile without losing it.
  // A store that cannot be read at all also gives none; the caller's new
  // profile is then played but never saved, so it cannot replace the stored
  // one (SavesHeld). Later reads, while the store stays unreadable, give the
  // profile as last "saved", so the session's progress carries over levels.
  static std::optional<PlayerGameProfile> PlayerGameProfileData();
  // A store that refuses the write for now keeps it pending and lands it
  // later (engine::Prefs); play goes on with the profile in memory.
  static void SetPlayerGameProfileData(const PlayerGameProfile& value);
  // Whether the last profile read could not reach the store.
  static bool SavesHeld();
  // The one line to show the player while saving is in trouble; null when
  // all is well.
  static const char* SaveNotice();
  // The profile's stored text as it is, empty when none is stored as text.
  static std::string StoredProfileText();
  // Parks text under the first free "GameData.unreadable" key (or the one
  // already holding the same text) and returns that key; empty when the
  // store refused it.
  static std::string KeepProfileCopy(const std::string& text);
  // Deepest nesting of arrays and objects in a JSON text.
  static int NestingDepth(const std::string& text);
  static constexpr int kMaxNesting = 64;
  // Invalid byte sequences replaced by U+FFFD.
  static std::string ValidUtf8(const std::string& text);

  // The data directory joined with dir; empty for a refused dir.
  static std::string GetFullPath(const std::string& dir);

  // The file's whole text (a byte-order mark is honoured and dropped), or
  // empty when it does not exist. Throws std::runtime_error when an existing
  // file cannot be read.
  static std::string ReadJsonToString(const std::string& directory, const std::string& fileName);
  // Replaces the file with jSON and one line feed. Failures are logged, never
  // thrown; the old content stays until the new one is complete.
  static void WriteJson(const std::string& directory, const std::string& fileName, const std::string& jSON);
  // A file of the save directory parsed as JSON; none when missing, empty or
  // not valid JSON (the last is logged).
  static std::optional<engine::Json> ReadJsonToObject(const std::string& fileName);

  // A missing file is no error.
  static void DeleteFile(const std::string& directory, const std::string& fileName);
  static void DeleteProcessedDebrisFile(const std::string& fileName);
  // Files directly inside the directory; subdirectories stay. Throws
  // std::filesystem::filesystem_error when the directory cannot be listed.
  static void DeleteAllFilesInDir(const std::string& directory);

  // Files directly inside the directory, oldest creation first (equal times
  // keep listing order). Throws std::filesystem::filesystem_error when the
  // directory cannot be listed.
  static std::vector<std::filesystem::directory_entry> GetAllFilesContent(const std::string& directory);
  // Texts of the files whose extension contains "json", in the order above.
  static std::vector<std::string> GetJsonStringsFromAllFiles(const std::string& directory);

  // Two upper-case digits per byte.
  static std::string ByteArrayToHex(const std::vector<std::uint8_t>& ba);
  // Throws std::invalid_argument for an odd length or a non-hex character.
  static std::vector<std::uint8_t> StringToByteArray(const std::string& hex);

  // Reserved hooks for record files; they store and load nothing.
  template <class T>
  static void SaveData(const T& /*data*/, const std::string& /*baseDir*/, const std::string& /*fileName*/) {}
  template <class T>
  static T LoadData(const std::string& /*baseDir*/, const std::string& /*fileName*/) {
    return T{};
  }

 private:
  friend class DataManagerTestAccess;

  static inline const std::string saveKey{"GameData"};
  static constexpr bool usePrefs = true;
  static inline const std::string profileFileName{"_playerGameProfile.json"};

  static bool UsePrefs();
  static void EnsureSaveDirectory();
  static std::optional<PlayerGameProfile> ParseProfile(const std::string& text, const std::string& source);
  static void ReportUnreadable(const std::string& text, const std::string& source, const std::string& reason);

  static inline std::optional<bool> usePrefsForTesting_;
  // Set while the store read cannot be trusted, for that store only.
  static inline bool savesHeld_ = false;
  static inline unsigned heldGeneration_ = 0;
  static inline std::optional<PlayerGameProfile> heldProfile_;
};

// TEST ONLY: lets tests run the profile through the save file instead of the
// preference store. Game code never calls it.
class DataManagerTestAccess {
 public:
  static void SetUsePrefs(bool value) { DataManager::usePrefsForTesting_ = value; }
  static void ResetUsePrefs() { DataManager::usePrefsForTesting_.reset(); }
  static const std::string& ProfileFileName() { return DataManager::profileFileName; }
};

}  // namespace Framework
