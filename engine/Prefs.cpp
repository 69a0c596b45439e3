#include "engine/Prefs.h"

#include <sqlite3.h>

#include <climits>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {

namespace {

// Untyped value column: SQLite keeps each value's own type (TEXT or INTEGER),
// which is how a string and an integer under the same name stay apart.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

struct Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  std::string path;
  // Set when opening failed, so later calls neither retry (and log) on every
  // read nor quietly fall back to another file; Open and Close clear it.
  bool openFailed = false;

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
  }
};

Store& S() {
  static Store s;
  return s;
}

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A browser's file system has no shared memory for WAL's index; there the
// store is a plain rollback journal, made durable by copying the folder to
// the browser's storage after each write.
constexpr const char* kJournalMode =
#ifdef __EMSCRIPTEN__
    "PRAGMA journal_mode=DELETE";
#else
    "PRAGMA journal_mode=WAL";
#endif

bool OpenAt(const std::string& dbPath) {
  Store& s = S();
  s.CloseAll();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Opening is lazy: a damaged file only shows itself at the first statement,
  // so the pragmas and the schema are part of the check.
  bool ok = rc == SQLITE_OK;
  if (ok) {
    // Another process of the game (a test's child, a second window) may hold
    // the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);
    // WAL with synchronous=NORMAL: a committed write survives a killed
    // process, and a save costs one append instead of a journal round trip.
    ok = Exec(db, kJournalMode) && Exec(db, "PRAGMA synchronous=NORMAL") && Exec(db, kSchema);
  }
  if (ok) {
    ok = sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.get, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, SQLITE_PREPARE_PERSISTENT, &s.put,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.del, nullptr) == SQLITE_OK;
  }
  if (!ok) {
    const std::string why = ErrorOf(db);
    Log::Error("cannot open the preference store " + dbPath + " (" + why +
               "); settings and progress will not be saved this run. Check that the folder exists and is writable; "
               "if the file is damaged, move it away (it is kept as it is) and a new store will be created");
    s.db = db;  // so CloseAll finalizes whatever was prepared
    s.CloseAll();
    s.openFailed = true;
    return false;
  }
  s.db = db;
  s.path = dbPath;
  if (sqlite3_db_readonly(db, "main") == 1)
    Log::Error("the preference store " + dbPath +
               " is read-only; settings and progress will not be saved. Give the game write access to the file and its folder");
  return true;
}

bool EnsureOpen() {
  Store& s = S();
  if (s.db) return true;
  if (s.openFailed) return false;
  return OpenAt(Paths::Join(Paths::DataDir(), "prefs.sqlite3"));
}

// Runs a prepared statement that already has its parameters bound and leaves
// it reset for the next call.
bool StepWrite(sqlite3_stmt* stmt, const std::string& key, const char* what) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc == SQLITE_DONE) return true;
  Log::Error(std::string("preference store ") + S().path + ": cannot " + what + " key \"" + key + "\" (" + ErrorOf(S().db) +
             "); the change is lost. Check free disk space and that the file is writable");
  return false;
}

void BindKey(sqlite3_stmt* stmt, const std::string& key) {
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void ReportUnavailable(const std::string& key) {
  Log::Error("preference store unavailable: key \"" + key +
             "\" was not saved. See the earlier error about opening the store for what to fix");
}

// Calls use(stmt) when a row exists for key; returns whether one did.
template <class F>
bool WithRow(const std::string& key, F&& use) {
  if (!EnsureOpen()) return false;
  sqlite3_stmt* stmt = S().get;
  BindKey(stmt, key);
  const int rc = sqlite3_step(stmt);
  const bool found = rc == SQLITE_ROW;
  if (found) use(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Log::Error("preference store " + S().path + ": cannot read key \"" + key + "\" (" + ErrorOf(S().db) +
               "); using the default value. If this repeats, the file may be damaged: move it away to start fresh");
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return found;
}

}  // namespace

bool Prefs::HasKey(const std::string& key) {
  return WithRow(key, [](sqlite3_stmt*) {});
}

Prefs::Stored Prefs::TypeOf(const std::string& key) {
  Stored out = Stored::Absent;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    switch (sqlite3_column_type(stmt, 0)) {
      case SQLITE_TEXT: out = Stored::Text; break;
      case SQLITE_INTEGER: out = Stored::Integer; break;
      case SQLITE_FLOAT: out = Stored::Real; break;
      default: out = Stored::Blob; break;  // the column is NOT NULL
    }
  });
  return out;
}

std::string Prefs::GetRaw(const std::string& key) {
  std::string out;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    // Blobs are read as blobs so no conversion touches their bytes.
    const void* data = sqlite3_column_type(stmt, 0) == SQLITE_BLOB ? sqlite3_column_blob(stmt, 0) : sqlite3_column_text(stmt, 0);
    if (data) out.assign(static_cast<const char*>(data), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
  });
  return out;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  std::string out = fallback;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    out.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
  });
  return out;
}

int Prefs::GetInt(const std::string& key, int fallback) {
  int out = fallback;
  WithRow(key, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) return;
    const sqlite3_int64 v = sqlite3_column_int64(stmt, 0);
    if (v >= INT_MIN && v <= INT_MAX) out = static_cast<int>(v);
  });
  return out;
}

bool Prefs::SetString(const std::string& key, const std::string& value) {
  if (!EnsureOpen()) {
    ReportUnavailable(key);
    return false;
  }
  sqlite3_stmt* stmt = S().put;
  BindKey(stmt, key);
  sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return StepWrite(stmt, key, "save");
}

bool Prefs::SetInt(const std::string& key, int value) {
  if (!EnsureOpen()) {
    ReportUnavailable(key);
    return false;
  }
  sqlite3_stmt* stmt = S().put;
  BindKey(stmt, key);
  sqlite3_bind_int64(stmt, 2, value);
  return StepWrite(stmt, key, "save");
}

bool Prefs::DeleteKey(const std::string& key) {
  if (!EnsureOpen()) {
    ReportUnavailable(key);
    return false;
  }
  sqlite3_stmt* stmt = S().del;
  BindKey(stmt, key);
  return StepWrite(stmt, key, "delete");
}

bool Prefs::Open(const std::string& dbPath) {
  S().openFailed = false;
  return OpenAt(dbPath);
}

void Prefs::Close() {
  S().CloseAll();
  S().openFailed = false;
}

bool Prefs::IsOpen() { return S().db != nullptr; }

std::string Prefs::OpenPath() { return S().path; }

long long Prefs::ChangeCount() {
  const Store& s = S();
  return s.db ? static_cast<long long>(sqlite3_total_changes64(s.db)) : 0;
}

}  // namespace engine
