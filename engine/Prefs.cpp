#include "engine/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {

namespace {

// Untyped value column: SQLite keeps each value's own type (TEXT or INTEGER),
// which is how a string and an integer under the same name stay apart.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// A write the store refused for a reason that may pass, kept until a retry
// lands it.
struct PendingWrite {
  enum class Kind { Text, Integer, Delete } kind = Kind::Text;
  std::string text;
  sqlite3_int64 integer = 0;
};

// Short enough that a save never holds up a frame noticeably; long enough to
// ride out another connection's single commit.
constexpr int kBusyTimeoutMs = 5;
// Closing waits this long for another connection's lock.
constexpr int kCloseBusyTimeoutMs = 2000;
// Frames between retries double after each failed one, up to this.
constexpr long long kMaxRetryGap = 64;

bool forceReadOnly = false;  // see PrefsTestAccess

struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  std::string path;
  // The file last opened or tried; retries reopen it.
  std::string target;
  // Opened read-only because writing was refused (or a test asked for it).
  bool readOnly = false;
  // Set when opening failed, so later calls neither retry (and log) on every
  // read nor quietly fall back to another file; Open, Close and a retry
  // clear it.
  bool openFailed = false;
  std::map<std::string, PendingWrite> pending;
  long long frames = 0;
  long long nextRetry = 0;
  long long retryGap = 1;
  unsigned generation = 0;
  bool warned = false;  // of trouble, once per open store

  ~Store() { CloseAll(); }

  void CloseAll() {
    sqlite3_finalize(get);
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    get = put = del = nullptr;
    // Closing checkpoints the write-ahead log into the main file.
    if (db) sqlite3_close(db);
    db = nullptr;
    path.clear();
    readOnly = false;
  }
};

Store& S() {
  static Store s;
  return s;
}

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// In a browser the save folder is copied to IndexedDB file by file after
// each write. With a rollback journal every commit leaves the whole store in
// its one file, so a copy never pairs a database with a log of another moment.
constexpr const char* kJournalMode =
#ifdef __EMSCRIPTEN__
    "PRAGMA journal_mode=DELETE";
#else
    "PRAGMA journal_mode=WAL";
#endif

// Failures that end when the disk gets space, the folder gets write access
// or another process lets go of the lock.
bool MayPass(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM: return true;
    default: return false;
  }
}

bool Prepare(Store& s, sqlite3* db) {
  return sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.get, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, SQLITE_PREPARE_PERSISTENT, &s.put,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.del, nullptr) == SQLITE_OK;
}

// One attempt with the given flags; on success the store holds the
// connection.
bool TryOpen(const std::string& name, int flags, bool writable, std::string& why) {
  Store& s = S();
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // Opening is lazy: a damaged file only shows itself at the first statement,
  // so the pragmas, the schema and the statements are part of the check.
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL with synchronous=NORMAL: a committed write survives a killed
    // process, and a save costs one append instead of a journal round trip.
    // Small pages (for a new file) and an early checkpoint keep the log a
    // few kilobytes: the default lets it reach 4 MB, which on a small disk
    // is what fills it.
    if (writable)
      ok = Exec(db, "PRAGMA page_size=1024") && Exec(db, kJournalMode) && Exec(db, "PRAGMA synchronous=NORMAL") &&
           Exec(db, "PRAGMA wal_autocheckpoint=16") && Exec(db, "PRAGMA journal_size_limit=65536") && Exec(db, kSchema);
  }
  ok = ok && Prepare(s, db);
  if (ok) {
    s.db = db;
    return true;
  }
  why = ErrorOf(db);
  s.db = db;  // so CloseAll finalizes whatever was prepared
  s.CloseAll();
  return false;
}

// A path as an SQLite URI, for the immutable fallback.
std::string FileUri(const std::string& path) {
  std::string out = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[static_cast<unsigned char>(c) >> 4];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "?immutable=1";
}

// quiet: a retry's reopen, which must not repeat the first open's messages.
bool OpenAt(const std::string& dbPath, bool quiet) {
  Store& s = S();
  s.CloseAll();
  s.target = dbPath;
  std::string why = "opened read-only for a test";
  if (!forceReadOnly &&
      TryOpen(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true, why)) {
    s.path = dbPath;
    s.openFailed = false;
    if (sqlite3_db_readonly(s.db, "main") != 1) return true;
    s.readOnly = true;
    why = "the file is read-only";
  } else {
    // A folder that cannot be written (or a full disk) still lets the store be
    // read: the player keeps the progress it holds. Without the write-ahead
    // log's side files, which a read-only folder cannot create, only an
    // immutable open can read it.
    std::string ignored;
    if (TryOpen(dbPath, SQLITE_OPEN_READONLY, false, ignored) ||
        TryOpen(FileUri(dbPath), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false, ignored)) {
      s.path = dbPath;
      s.readOnly = true;
      s.openFailed = false;
    }
  }
  if (s.readOnly) {
    if (!quiet)
      Log::Error("the preference store " + dbPath + " cannot be written (" + why +
                 "); it was opened read-only, so play goes on with what it holds and changes are saved once it can be "
                 "written again. Give the game write access to the file and its folder, and check free disk space");
    return true;
  }
  if (!quiet)
    Log::Error("cannot open the preference store " + dbPath + " (" + why +
               "); settings and progress will not be saved this run. Check that the folder exists and is writable; "
               "if the file is damaged, move it away (it is kept as it is) and a new store will be created");
  s.openFailed = true;
  return false;
}

bool EnsureOpen() {
  Store& s = S();
  if (s.db) return true;
  if (s.openFailed) return false;
  return OpenAt(Paths::Join(Paths::DataDir(), "prefs.sqlite3"), false);
}

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Runs one write on the open store; the SQLite result code.
int StepWrite(const std::string& key, const PendingWrite& w) {
  Store& s = S();
  sqlite3_stmt* stmt = w.kind == PendingWrite::Kind::Delete ? s.del : s.put;
  BindKey(stmt, key);
  if (w.kind == PendingWrite::Kind::Text)
    sqlite3_bind_text(stmt, 2, w.text.data(), static_cast<int>(w.text.size()), SQLITE_TRANSIENT);
  else if (w.kind == PendingWrite::Kind::Integer)
    sqlite3_bind_int64(stmt, 2, w.integer);
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

const char* WhatOf(const PendingWrite& w) { return w.kind == PendingWrite::Kind::Delete ? "delete" : "save"; }

void ReportLost(const std::string& key, const PendingWrite& w) {
  Log::Error(std::string("preference store ") + S().path + ": cannot " + WhatOf(w) + " key \"" + key + "\" (" + ErrorOf(S().db) +
             "); the change is lost. If this repeats, the file may be damaged: move it away to start fresh");
}

// The first refusal of a trouble says so once; the rest wait quietly for the
// retry that lands them.
void Keep(const std::string& key, PendingWrite w, const std::string& why) {
  Store& s = S();
  if (s.pending.empty()) {
    // A small disk can fill again and again; the player hears of it once.
    void (*say)(const std::string&) = s.warned ? &Log::Info : &Log::Warning;
    s.warned = true;
    say("preference store " + (s.target.empty() ? std::string("(not opened)") : s.target) + ": cannot save key \"" + key + "\" (" +
        why +
        "); keeping the change and retrying on later frames. Free some disk space, give the game write access to its data "
        "folder, or close the other program using the store");
    s.retryGap = 1;
    s.nextRetry = s.frames + 1;
  }
  s.pending[key] = std::move(w);
}

bool Write(const std::string& key, PendingWrite w) {
  Store& s = S();
  // Trouble in progress: the retry lands this with the rest, and this frame
  // does not touch the store again.
  if (!s.pending.empty()) {
    s.pending[key] = std::move(w);
    return false;
  }
  if (!EnsureOpen()) {
    Log::Error("preference store unavailable: key \"" + key +
               "\" was not saved yet; it is kept and retried. See the earlier error about opening the store for what to fix");
    Keep(key, std::move(w), "the store is unavailable");
    return false;
  }
  const int rc = StepWrite(key, w);
  if (rc == SQLITE_DONE) return true;
  if (MayPass(rc)) {
    Keep(key, std::move(w), ErrorOf(s.db));
    return false;
  }
  ReportLost(key, w);
  return false;
}

const PendingWrite* PendingFor(const std::string& key) {
  const auto& pending = S().pending;
  if (pending.empty()) return nullptr;
  const auto it = pending.find(key);
  return it == pending.end() ? nullptr : &it->second;
}

enum class Row { Found, Absent, Failed };

// Calls use(stmt) when a row exists for key.
template <class F>
Row WithRow(const std::string& key, F&& use) {
  if (!EnsureOpen()) return Row::Failed;
  sqlite3_stmt* stmt = S().get;
  BindKey(stmt, key);
  const int rc = sqlite3_step(stmt);
  Row out = rc == SQLITE_ROW ? Row::Found : rc == SQLITE_DONE ? Row::Absent : Row::Failed;
  if (out == Row::Found) use(stmt);
  if (out == Row::Failed)
    Log::Error("preference store " + S().path + ": cannot read key \"" + key + "\" (" + ErrorOf(S().db) +
               "); using the default value. If this repeats, the file may be damaged: move it away to start fresh");
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return out;
}

// One attempt at landing everything pending; true when nothing is left.
bool FlushPending() {
  Store& s = S();
  // The folder may have become writable, or the file may be back.
  if ((!s.db || s.readOnly) && !s.target.empty()) OpenAt(s.target, true);
  if (!s.db || s.readOnly) return false;
  // On a full disk the log's pages are what space is left to reclaim; when
  // another connection reads, the checkpoint does what it can and the
  // commit below still tries.
  sqlite3_exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  if (!Exec(s.db, "BEGIN IMMEDIATE")) return false;
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    const int rc = StepWrite(it->first, it->second);
    if (rc == SQLITE_DONE) {
      ++it;
      continue;
    }
    if (MayPass(rc)) {
      Exec(s.db, "ROLLBACK");
      return false;
    }
    // This one can never be written; the others must not wait on it.
    ReportLost(it->first, it->second);
    it = s.pending.erase(it);
  }
  if (!Exec(s.db, "COMMIT")) {
    Exec(s.db, "ROLLBACK");
    return false;
  }
  Log::Info("preference store " + s.path + ": saved the " + std::to_string(s.pending.size()) +
            " change(s) kept during the earlier trouble");
  s.pending.clear();
  return true;
}

}  // namespace

bool Prefs::HasKey(const std::string& key) {
  if (const PendingWrite* p = PendingFor(key)) return p->kind != PendingWrite::Kind::Delete;
  return WithRow(key, [](sqlite3_stmt*) {}) == Row::Found;
}

Prefs::Stored Prefs::TypeOf(const std::string& key) {
  if (const PendingWrite* p = PendingFor(key))
    return p->kind == PendingWrite::Kind::Text ? Stored::Text : p->kind == PendingWrite::Kind::Integer ? Stored::Integer : Stored::Absent;
  Stored out = Stored::Absent;
  const Row row = WithRow(key, [&](sqlite3_stmt* stmt) {
    switch (sqlite3_column_type(stmt, 0)) {
      case SQLITE_TEXT: out = Stored::Text; break;
      case SQLITE_INTEGER: out = Stored::Integer; break;
      case SQLITE_FLOAT: out = Stored::Real; break;
      default: out = Stored::Blob; break;  // the column is NOT NULL
    }
  });
  return row == Row::Failed ? Stored::Unavailable : out;
}

std::string Prefs::GetRaw(const std::string& key) {
  if (const PendingWrite* p = PendingFor(key))
    return p->kind == PendingWrite::Kind::Text ? p->text : p->kind == PendingWrite::Kind::Integer ? std::to_string(p->integer) : "";
  std::string out;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    // Blobs are read as blobs so no conversion touches their bytes.
    const void* data = sqlite3_column_type(stmt, 0) == SQLITE_BLOB ? sqlite3_column_blob(stmt, 0) : sqlite3_column_text(stmt, 0);
    if (data) out.assign(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
  });
  return out;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  if (const PendingWrite* p = PendingFor(key)) return p->kind == PendingWrite::Kind::Text ? p->text : fallback;
  std::string out = fallback;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
  });
  return out;
}

int Prefs::GetInt(const std::string& key, int fallback) {
  if (const PendingWrite* p = PendingFor(key))
    return p->kind == PendingWrite::Kind::Integer ? static_cast<int>(p->integer) : fallback;
  int out = fallback;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) return;
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
    if (v >= INT_MIN && v <= INT_MAX) out = static_cast<int>(v);
  });
  return out;
}

bool Prefs::SetString(const std::string& key, const std::string& value) {
  return Write(key, PendingWrite{PendingWrite::Kind::Text, value, 0});
}

bool Prefs::SetInt(const std::string& key, int value) { return Write(key, PendingWrite{PendingWrite::Kind::Integer, {}, value}); }

bool Prefs::DeleteKey(const std::string& key) { return Write(key, PendingWrite{PendingWrite::Kind::Delete, {}, 0}); }

bool Prefs::Open(const std::string& dbPath) {
  // An exit with changes still pending gives them a last try (see Close).
  // Registered once the store and the log exist, so it runs before either is
  // destroyed.
  static const bool closesAtExit = [] {
    (void)S();
    (void)Log::Captured();
    return std::atexit([] { Prefs::Close(); }) == 0;
  }();
  (void)closesAtExit;
  // Changes meant for the store open so far must not land in another one.
  if (!S().pending.empty()) {
    Log::Error("preference store " + S().target + ": replaced with " + std::to_string(S().pending.size()) +
               " change(s) that could not be saved; they are lost");
    S().pending.clear();
  }
  ++S().generation;
  S().openFailed = false;
  S().warned = false;
  return OpenAt(dbPath, false);
}

void Prefs::Close() {
  // The last chance for what is pending: at exit a wait on a lock stalls no
  // frame.
  if (!S().pending.empty() && S().db) {
    sqlite3_busy_timeout(S().db, kCloseBusyTimeoutMs);
    FlushPending();
  }
  // Whatever is still pending cannot be written any more; say so.
  if (!S().pending.empty())
    Log::Error("preference store " + S().target + ": closed with " + std::to_string(S().pending.size()) +
               " change(s) that could not be saved; they are lost");
  S().pending.clear();
  ++S().generation;
  S().CloseAll();
  S().openFailed = false;
}

bool Prefs::IsOpen() { return S().db != nullptr; }

std::string Prefs::OpenPath() { return S().path; }

long long Prefs::ChangeCount() {
  const Store& s = S();
  return s.db ? static_cast<long long>(sqlite3_total_changes64(s.db)) : 0;
}

unsigned Prefs::Generation() { return S().generation; }

bool Prefs::SavesPending() { return !S().pending.empty(); }

void Prefs::RetryPending() {
  Store& s = S();
  // The steady case: nothing to do, nothing touched.
  if (s.pending.empty()) return;
  if (++s.frames < s.nextRetry) return;
  s.retryGap = std::min(s.retryGap * 2, kMaxRetryGap);
  s.nextRetry = s.frames + s.retryGap;
  FlushPending();
}

bool PrefsTestAccess::Exec(const std::string& sql) { return EnsureOpen() && engine::Exec(S().db, sql.c_str()); }

void PrefsTestAccess::ForceReadOnly(bool on) { forceReadOnly = on; }

bool PrefsTestAccess::ReadOnly() { return S().readOnly; }

}  // namespace engine
