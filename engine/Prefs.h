#pragma once
// The engine's key-value preference store: strings and integers under string
// keys, kept in one SQLite database in the data directory.
//
// Every Set/Delete is committed before it returns, so a crash or a kill right
// after a write keeps it. A store that cannot be opened or written is logged
// and never crashes the game: reads then give the fallback and writes report
// false.
//
// Trouble that may pass (a full disk, a read-only folder, a lock held by
// another process) does not lose a write: it is kept pending, reads see it,
// and RetryPending lands it on a later frame, once the store takes writes
// again. A store whose folder cannot be written is opened read-only so what
// it holds can still be read. No call waits on a lock for longer than a few
// milliseconds, so a locked store never stalls a frame.
#include <string>

namespace engine {

class Prefs {
 public:
  // How a value is stored. Another program, or an older build, may have put
  // something other than text or an integer under a key.
  // Unavailable: the store could not be read at all (it cannot be opened, or
  // the read failed), so whether the key holds anything is unknown.
  enum class Stored { Absent, Text, Integer, Real, Blob, Unavailable };

  static bool HasKey(const std::string& key);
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

  // True once the value is committed to disk; false when it was refused
  // (logged) or is pending (see SavesPending).
  static bool SetString(const std::string& key, const std::string& value);
  static bool SetInt(const std::string& key, int value);
  // Removing an absent key succeeds.
  static bool DeleteKey(const std::string& key);

  // Opens (creating when missing) the store at dbPath, closing any open one.
  // Without an explicit Open, the first use opens <DataDir>/prefs.sqlite3.
  // After a failed open the store stays unavailable until Open, Close or a
  // retry of pending writes. A folder that cannot be written gives a
  // read-only store (true, logged).
  static bool Open(const std::string& dbPath);
  // Writes still pending get a last try first, waiting up to 2 s on a lock;
  // what still fails is logged as lost. Also run at exit.
  static void Close();
  static bool IsOpen();
  // The file of the open store, empty when none is open.
  static std::string OpenPath();
  // Rows written since the store was opened: grows with every save, so a
  // platform that must copy the store elsewhere (the browser) knows when.
  static long long ChangeCount();

  // Changes at every Open and Close (not at a retry's reopen): tells whether
  // the store is still the one a reader saw.
  static unsigned Generation();

  // Writes refused by passing trouble, not yet on disk.
  static bool SavesPending();
  // The world calls this once per frame. With writes pending it retries them
  // every few frames (backing off up to about a second of frames): it
  // reopens a store that is unavailable or read-only, checkpoints the
  // write-ahead log (which frees the space it holds on a full disk), then
  // commits everything pending in one transaction.
  static void RetryPending();
};

// TEST ONLY: simulates storage trouble. Game code never calls it.
class PrefsTestAccess {
 public:
  // Opens the store read-only from the next open on (a retry's reopen
  // included), as a read-only folder would, which chmod cannot make for root.
  static void ForceReadOnly(bool on);
  // Runs SQL on the store's own connection (a per-connection pragma such as
  // max_page_count, which makes the disk "full"); false when it fails.
  static bool Exec(const std::string& sql);
  // Whether the open store is read-only.
  static bool ReadOnly();
};

}  // namespace engine
