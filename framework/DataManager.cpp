/*
 * Keeps the player profile as JSON text in the preference store, or in a file when UsePrefs says
 * so, and offers file helpers below the data directory. Reading parses the stored text; text that
 * fails is copied to a spare key before the caller is told there is no profile. While the store
 * cannot be read, state shared by reading and saving holds the session's profile in memory. That
 * state is set by a read, so a read has to precede the first save. The file helpers check names
 * before they build a path.
 */
#include "framework/DataManager.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/FieldCodecs.h"
#include "engine/JsonNesting.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Prefs.h"

namespace Framework {

namespace fs = std::filesystem;
using engine::Log;

namespace {

// A directory or file name handed to the file helpers must name something
// inside the data directory.
bool IsInsideDataDir(const std::string& name) {
  // Rooted names are refused first because joining one to the data directory could discard that
  // directory.
  const fs::path p(name);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Compares whole path components, so "a..b" passes while "a/../b" is refused even though it
  // would end up inside.
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

bool CheckName(const char* operation, const char* what, const std::string& name) {
  // The wording of `what` selects the rule: an empty directory is accepted and means the data
  // directory itself, but an empty file name is refused. Callers must pass exactly "file name" for
  // the stricter check.
  const bool isFile = std::strcmp(what, "file name") == 0;
  if (IsInsideDataDir(name) && !(isFile && name.empty())) return true;
  Log::Error(std::string("DataManager.") + operation + ": refused " + what + " \"" + name +
             "\": it must be a relative path inside the data directory " + engine::Paths::DataDir() +
             " without \"..\"; pass a folder or file name below it");
  return false;
}

// Appends one code point as one to four bytes, the lead byte giving the length and each later byte
// carrying six bits. U+20AC takes the three-byte branch and becomes E2 82 AC. Surrogates are not
// filtered here; Utf16ToUtf8 replaces them beforehand.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `start` skips the byte-order mark. Units are read two bytes at a time, and a single byte left
// over at the end is dropped.
std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
  std::string out;
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    // A high surrogate needs a complete second unit, hence the i + 3 bound, which also keeps
    // unit(i + 2) inside the text.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        // Steps over the low half, which would otherwise be read again as an unpaired surrogate.
        i += 2;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // unpaired surrogate
    AppendUtf8(out, c);
  }
  return out;
}

// Text files are UTF-8 unless a byte-order mark says otherwise.
std::string DecodeText(const std::string& bytes) {
  // The length test comes first so that a text shorter than the mark is never indexed past its
  // end.
  auto starts = [&](std::initializer_list<unsigned char> bom) {
    if (bytes.size() < bom.size()) return false;
    size_t i = 0;
    for (unsigned char b : bom)
      if (static_cast<unsigned char>(bytes[i++]) != b) return false;
    return true;
  };
  if (starts({0xEF, 0xBB, 0xBF})) return bytes.substr(3);
  if (starts({0xFF, 0xFE})) return Utf16ToUtf8(bytes, 2, false);
  if (starts({0xFE, 0xFF})) return Utf16ToUtf8(bytes, 2, true);
  return bytes;
}

// Binary mode keeps the bytes as stored, so the byte-order mark and line endings reach DecodeText
// unchanged. An empty file gives an empty string, not an error.
std::string ReadWholeFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot read " + path + " (" + std::strerror(errno) + "); check the file's permissions");
  std::string bytes;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart. errno is
  // saved before fclose, which may overwrite it.
  const bool failed = std::ferror(f);
  const int err = errno;
  std::fclose(f);
  if (failed) throw std::runtime_error("cannot read " + path + " (" + std::strerror(err) + "); check the file and the disk");
  return DecodeText(bytes);
}

// Creation time in nanoseconds since the Unix epoch where the file system
// records one, else the last write time.
long long CreationStamp(const fs::path& p) {
#if defined(__linux__) && defined(STATX_BTIME)
  struct statx sx {};
  if (statx(AT_FDCWD, p.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    // The call can succeed without a creation time, so the returned mask is consulted before that
    // field is used.
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  }
#endif
  struct stat st {};
  // A file that cannot be queried gets stamp 0 and so sorts ahead of files dated after 1970.
  if (::stat(p.c_str(), &st) != 0) return 0;
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Returns -1 for a character that is no hex digit; StringToByteArray relies on this to reject bad
// text before combining digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A value set by the test hook wins over the built-in setting, even when it is false.
bool DataManager::UsePrefs() { return usePrefsForTesting_.value_or(usePrefs); }

// ---- profile ------------------------------------------------------------------

std::optional<PlayerGameProfile> DataManager::PlayerGameProfileData() {
  // The file route has no held state: a missing file reads as empty text, which ParseProfile turns
  // into no profile. The joined path serves as the source name in messages.
  if (!UsePrefs())
    return ParseProfile(ReadJsonToString(saveKey, profileFileName), engine::Paths::Join(GetFullPath(saveKey), profileFileName));
  Log::Info("Reading from pref: " + saveKey);
  using engine::Prefs;
  const Prefs::Stored type = Prefs::TypeOf(saveKey);
  if (type == Prefs::Stored::Unavailable) {
    // Entered once per store generation, so repeated reads of the same broken store log one error.
    // The first read returns none; after the caller saves its new profile, later reads return that
    // one from heldProfile_.
    if (!SavesHeld()) {
      Log::Error(saveKey + ": the preference store cannot be read, so the saved progress is unknown. Playing on a new profile "
                           "that is not saved, so it never replaces the stored one; the store is read again at every level. "
                           "See the earlier error about the store for what to fix");
      savesHeld_ = true;
      heldGeneration_ = Prefs::Generation();
      heldProfile_.reset();
    }
    return heldProfile_;
  }
  // The store answered, so holding ends and the profile played meanwhile is dropped in favour of
  // whatever the store contains.
  savesHeld_ = false;
  heldProfile_.reset();
  if (type == Prefs::Stored::Absent || type == Prefs::Stored::Text) return ParseProfile(Prefs::GetString(saveKey, ""), saveKey);
  // The game only ever stores text here; anything else was put there by
  // another program or is damage, and reading it as "no profile" would
  // replace it at the next save.
  const std::string raw = Prefs::GetRaw(saveKey);
  if (type == Prefs::Stored::Blob) {
    // A blob may contain bytes that are not valid text, so it is parked as hex, which
    // StringToByteArray can turn back into the same bytes.
    const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    ReportUnreadable(ByteArrayToHex(bytes), saveKey, "stored as a blob, not as text; its bytes are kept as hex");
  } else {
    ReportUnreadable(raw, saveKey, std::string("stored as ") + (type == Prefs::Stored::Integer ? "an integer" : "a real number") +
                                       ", not as text");
  }
  return std::nullopt;
}

void DataManager::SetPlayerGameProfileData(const PlayerGameProfile& value) {
  if (UsePrefs()) {
    // The stored progress is unknown: this profile must not replace it.
    if (SavesHeld()) {
      // Nothing is written; the next read hands this copy back while the store stays unreadable.
      heldProfile_ = value;
      return;
    }
    Log::Info("Saving to pref: " + saveKey);
    engine::Prefs::SetString(saveKey, engine::ToJsonText(value));
    return;
  }
  WriteJson(saveKey, profileFileName, engine::ToJsonText(value));
}

// The flag counts only for the store generation it was set in. Once the generation changes this
// turns false without a reset, and saves reach the store again.
bool DataManager::SavesHeld() { return savesHeld_ && heldGeneration_ == engine::Prefs::Generation(); }

// Held saves are tested first because they are the worse case: this session's progress is not
// kept, whereas pending saves are still to land.
const char* DataManager::SaveNotice() {
  if (SavesHeld()) return "Your saved progress can't be read right now; this session won't be saved";
  if (engine::Prefs::SavesPending()) return "Progress can't be saved right now; it will be saved as soon as storage allows";
  return nullptr;
}

std::string DataManager::StoredProfileText() {
  if (!UsePrefs()) return ReadJsonToString(saveKey, profileFileName);
  return engine::Prefs::GetString(saveKey, "");
}

// Empty text means no profile and is not reported. Anything else either converts completely or is
// reported and backed up; a profile filled in part before an exception is never returned. `source`
// is used for messages alone.
std::optional<PlayerGameProfile> DataManager::ParseProfile(const std::string& text, const std::string& source) {
  if (text.empty()) return std::nullopt;
  std::string reason;
  // The reader recurses per level of nesting; a hostile text must not get
  // that far. The real profile nests two levels deep.
  if (NestingDepth(text) > kMaxNesting) {
    reason = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
  } else {
    try {
      const engine::Json j = engine::Json::parse(text);
      PlayerGameProfile profile;
      engine::FromJson(j, profile);
      return profile;
    } catch (const engine::Json::exception& e) {
      // The message may quote bytes of the damaged text, so it passes through ValidUtf8 before it
      // is logged.
      reason = e.what();
    } catch (const engine::FieldError& e) {
      reason = e.what();
    }
  }
  ReportUnreadable(text, source, ValidUtf8(reason));
  return std::nullopt;
}

void DataManager::ReportUnreadable(const std::string& text, const std::string& source, const std::string& reason) {
  // The copy is made before logging, because the message names the key it landed under or warns
  // that there is none.
  const std::string backupKey = KeepProfileCopy(text);
  if (!backupKey.empty())
    Log::Error(source + " holds unreadable text; kept it under " + backupKey + " and starting a new profile (" + reason +
               "). To restore that progress, repair the text under " + backupKey + " and store it as " + saveKey + " again");
  else
    Log::Error(source + " holds unreadable text (" + reason +
               ") and it could not be backed up; starting a new profile, which replaces it at the next save. "
               "Copy the text away by hand now to keep it");
}

std::string DataManager::KeepProfileCopy(const std::string& text) {
  // The game would overwrite the text at its next save; park a copy first,
  // never over an earlier one.
  const std::string base = saveKey + ".unreadable";
  // Tries "GameData.unreadable", then "GameData.unreadable.2", ".3" and so on. It stops at the
  // first free key, or earlier at a key that already holds the same text.
  for (int n = 1;; ++n) {
    const std::string backupKey = n == 1 ? base : base + "." + std::to_string(n);
    // A copy the store holds pending is kept too: it lands with the next
    // save that does.
    if (!engine::Prefs::HasKey(backupKey))
      return engine::Prefs::SetString(backupKey, text) || engine::Prefs::GetString(backupKey) == text ? backupKey : "";
    // The same text read again (no save in between) needs no second copy.
    if (engine::Prefs::GetString(backupKey) == text) return backupKey;
  }
}

int DataManager::NestingDepth(const std::string& text) {
  return engine::MeasureJsonNesting(text, kMaxNesting).deepest;
}

std::string DataManager::ValidUtf8(const std::string& text) {
  // A log line quoting stored bytes must stay valid UTF-8, or every JSON
  // consumer of the log (the run report) fails on it.
  const engine::Json asJson(text);
  // Dumping with the replace handler swaps invalid bytes for U+FFFD instead of throwing, and
  // parsing the result undoes the quotes and escapes, leaving plain text.
  return engine::Json::parse(asJson.dump(-1, ' ', false, engine::Json::error_handler_t::replace)).get<std::string>();
}

// ---- files ----------------------------------------------------------------------

std::string DataManager::GetFullPath(const std::string& dir) {
  // An empty result means refusal, so the file helpers check the name themselves before joining a
  // file name to it.
  if (!CheckName("GetFullPath", "directory", dir)) return "";
  return engine::Paths::Join(engine::Paths::DataDir(), dir);
}

void DataManager::EnsureSaveDirectory() {
  const std::string dir = GetFullPath(saveKey);
  std::error_code ec;
  // Returns early when the folder exists, so the creation message is logged just when one was
  // made.
  if (fs::is_directory(dir, ec)) return;
  fs::create_directories(dir, ec);
  if (ec) {
    Log::Error("cannot create the save directory " + dir + " (" + ec.message() +
               "); files will not be saved. Check that the data directory is writable");
    return;
  }
  Log::Info("Directory.CreateDirectory: " + dir);
}

std::string DataManager::ReadJsonToString(const std::string& directory, const std::string& fileName) {
  if (!CheckName("ReadJsonToString", "directory", directory) || !CheckName("ReadJsonToString", "file name", fileName))
    return "";
  const std::string path = engine::Paths::Join(GetFullPath(directory), fileName);
  std::error_code ec;
  // The caller cannot tell a missing file from an empty one; both give an empty string.
  if (!fs::exists(path, ec)) return "";
  Log::Info("Reading from file: " + path);
  return ReadWholeFile(path);
}

std::optional<engine::Json> DataManager::ReadJsonToObject(const std::string& fileName) {
  const std::string text = ReadJsonToString(saveKey, fileName);
  if (text.empty()) return std::nullopt;
  // Checked before parsing. A depth of 64 is accepted and 65 is refused.
  if (NestingDepth(text) > kMaxNesting) {
    Log::Error(engine::Paths::Join(GetFullPath(saveKey), fileName) + " is nested deeper than " + std::to_string(kMaxNesting) +
               " levels; fix or delete the file");
    return std::nullopt;
  }
  try {
    return engine::Json::parse(text);
  } catch (const engine::Json::exception& e) {
    Log::Error(engine::Paths::Join(GetFullPath(saveKey), fileName) + " is not valid JSON (" + ValidUtf8(e.what()) +
               "); fix or delete the file");
    return std::nullopt;
  }
}

void DataManager::WriteJson(const std::string& directory, const std::string& fileName, const std::string& jSON) {
  if (!CheckName("WriteJson", "directory", directory) || !CheckName("WriteJson", "file name", fileName)) return;
  // Creates the save directory alone. Any other `directory` has to exist already, or opening the
  // temporary file fails and is logged.
  EnsureSaveDirectory();
  const std::string path = engine::Paths::Join(GetFullPath(directory), fileName);
  // Written beside the target and renamed over it, so a crash mid-write
  // leaves the previous content rather than a truncated file.
  const std::string temp = path + ".tmp";
  // Shared exit for every failure after the path is known. It removes the partial temporary file,
  // if there is one, and leaves the target untouched.
  auto fail = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    Log::Error("cannot write " + path + " (" + why + "); it keeps its previous content. Check that the folder exists, is writable and the disk has free space");
  };
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  // A short write or a failed line feed both count as failure. Its errno is kept on the next line
  // because fclose may change it.
  const bool written = std::fwrite(jSON.data(), 1, jSON.size(), f) == jSON.size() && std::fputc('\n', f) != EOF;
  const int writeErr = errno;
  // fclose runs in either case, so the handle is not leaked. Its result matters as buffered data
  // may reach the disk only then; a full disk can show up here after fwrite succeeded. The earlier
  // write error takes precedence in the message.
  if (std::fclose(f) != 0 || !written) return fail(std::strerror(written ? errno : writeErr));
  std::error_code ec;
  // Temporary file and target share a folder, so this stays on one file system and replaces the
  // old file in a single step.
  fs::rename(temp, path, ec);
  if (ec) fail(ec.message());
}

void DataManager::DeleteFile(const std::string& directory, const std::string& fileName) {
  if (!CheckName("DeleteFile", "directory", directory) || !CheckName("DeleteFile", "file name", fileName)) return;
  const std::string path = engine::Paths::Join(GetFullPath(directory), fileName);
  std::error_code ec;
  // Removing a file that does not exist leaves ec clear, so that case passes silently.
  fs::remove(path, ec);
  if (ec) Log::Error("cannot delete " + path + " (" + ec.message() + "); check its permissions");
}

void DataManager::DeleteProcessedDebrisFile(const std::string& fileName) { DeleteFile(saveKey, fileName); }

void DataManager::DeleteAllFilesInDir(const std::string& directory) {
  if (!CheckName("DeleteAllFilesInDir", "directory", directory)) return;
  for (const fs::directory_entry& e : fs::directory_iterator(GetFullPath(directory))) {
    std::error_code ec;
    // An entry whose type cannot be determined is skipped too. A link to a regular file qualifies,
    // and remove then deletes the link, not its target.
    if (!e.is_regular_file(ec)) continue;
    fs::remove(e.path(), ec);
    if (ec) Log::Error("cannot delete " + e.path().string() + " (" + ec.message() + "); check its permissions");
  }
}

std::vector<fs::directory_entry> DataManager::GetAllFilesContent(const std::string& directory) {
  // Runs before the listing so that on a first start the save directory gives an empty list
  // instead of throwing.
  EnsureSaveDirectory();
  if (!CheckName("GetAllFilesContent", "directory", directory)) return {};
  // Each stamp is read once and stored beside its entry, so sorting makes no file system calls and
  // compares fixed values.
  std::vector<std::pair<long long, fs::directory_entry>> files;
  for (const fs::directory_entry& e : fs::directory_iterator(GetFullPath(directory))) {
    std::error_code ec;
    if (e.is_regular_file(ec)) files.emplace_back(CreationStamp(e.path()), e);
  }
  // Only the stamps are compared; a stable sort keeps equal ones in listing order.
  std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<fs::directory_entry> out;
  out.reserve(files.size());
  for (auto& [stamp, e] : files) out.push_back(std::move(e));
  return out;
}

std::vector<std::string> DataManager::GetJsonStringsFromAllFiles(const std::string& directory) {
  std::vector<std::string> texts;
  // The match is case-sensitive and looks within the last extension: ".json" and ".jsonl" qualify,
  // ".JSON" does not. A leftover "x.json.tmp" from WriteJson has the extension ".tmp" and is
  // passed over. An unreadable file throws and ends the whole call.
  for (const fs::directory_entry& e : GetAllFilesContent(directory))
    if (e.path().extension().string().find("json") != std::string::npos)
      texts.push_back(ReadJsonToString(directory, e.path().filename().string()));
  return texts;
}

// ---- hex ------------------------------------------------------------------------

std::string DataManager::ByteArrayToHex(const std::vector<std::uint8_t>& ba) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(ba.size() * 2);
  // High half first, then low half: 0x3F becomes "3F".
  for (std::uint8_t b : ba) {
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

std::vector<std::uint8_t> DataManager::StringToByteArray(const std::string& hex) {
  if (hex.size() % 2 != 0)
    throw std::invalid_argument("hex text of odd length " + std::to_string(hex.size()) +
                                ": the last byte is incomplete; give two hex digits per byte");
  std::vector<std::uint8_t> out(hex.size() / 2);
  // The whole text is checked before anything is combined, so HexDigit cannot yield -1 in the loop
  // below.
  for (size_t i = 0; i < hex.size(); ++i) {
    if (HexDigit(hex[i]) < 0)
      throw std::invalid_argument("hex text has '" + std::string(1, hex[i]) + "' at position " + std::to_string(i) +
                                  ", which is not a hexadecimal digit; use only 0-9, a-f and A-F");
  }
  // Two characters make one byte: "3f" gives 3 << 4 | 15 = 63. Both letter cases are accepted,
  // although ByteArrayToHex writes upper case.
  for (size_t k = 0; k < out.size(); ++k)
    out[k] = static_cast<std::uint8_t>(HexDigit(hex[2 * k]) << 4 | HexDigit(hex[2 * k + 1]));
  return out;
}

}  // namespace Framework
