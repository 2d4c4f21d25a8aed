/*
 * Keeps settings in one SQLite table, reached through four statements that are prepared once and
 * reused. Open() runs OpenAndCheck, which opens the file, checks it, creates the table and
 * prepares the statements; if that fails, the file is moved aside and the same steps run again on
 * a fresh one. The accessors share those statements, so each one resets its statement before
 * binding and again after stepping. Close() releases the statements and then the connection, and
 * serves both the retry in Open() and the destructor.
 */
#include "platform/store/SqliteStore.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"

namespace gw {

namespace fs = std::filesystem;

std::string SqliteStore::DefaultPath() {
  // Built as paths, not by assigning a C string to a string: GCC 12 at -O3 sees an unbounded
  // copy in that assignment and warns of an overflow that cannot happen.
  fs::path base;
  // A variable that is set but empty counts as unset, and the working directory is the last
  // resort.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = fs::path(x);
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = fs::path(h) / ".local/share";
  else
    base = ".";
  return (base / "gunwheel/settings.db").string();
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path) {
  std::unique_ptr<SqliteStore> s(new SqliteStore());
  s->path_ = path;
  // The in-memory name is not a path, so it needs no folder. An error from creating folders is not
  // acted on here; it shows when the open below fails.
  if (path != ":memory:") {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  }
  if (s->OpenAndCheck(path)) return s;
  // Releases the handle and statements of the failed attempt before the file is renamed, and
  // leaves the members null for the next attempt.
  s->Close();
  // Damaged or foreign file: keep it for the player (and for us), start afresh beside it.
  std::string aside;
  // Takes the first free number, so files set aside earlier are kept: with .corrupt-1 present, the
  // next is .corrupt-2.
  for (int n = 1;; ++n) {
    aside = path + ".corrupt-" + std::to_string(n);
    if (!fs::exists(aside)) break;
  }
  std::error_code ec;
  fs::rename(path, aside, ec);
  // The write-ahead log and its shared-memory index belong to the old database and must not be
  // left beside the new one.
  for (const char* extra : {"-wal", "-shm"}) fs::rename(path + extra, aside + extra, ec);
  if (ec && fs::exists(path)) {
    Log::Error("stored settings " + path + " are damaged and could not be moved to " + aside +
               "; using settings in memory for this run");
    s->path_ = ":memory:";
    if (!s->OpenAndCheck(":memory:")) return nullptr;
    return s;
  }
  Log::Error("stored settings " + path + " were damaged; moved them to " + aside + " and started from defaults");
  s->setAside_ = aside;
  if (!s->OpenAndCheck(path)) return nullptr;
  return s;
}

bool SqliteStore::OpenAndCheck(const std::string& path) {
  // SQLite usually sets db_ even when opening fails, so a false return from here still needs
  // Close().
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_, 2000);
  // A header that is not SQLite's fails here; a damaged page fails the integrity check.
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return false;
  // quick_check answers with a single row "ok" when it finds nothing wrong. The text belongs to
  // the statement, so it is compared before the finalize.
  bool ok = sqlite3_step(st) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  if (!ok) return false;
  // The table must exist before the statements below are prepared, because SQLite resolves table
  // names at that point.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);";
  if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // Keys and values are always bound as parameters, never spliced into the SQL text.
  get_ = Prepare("SELECT ival, sval FROM prefs WHERE key = ?1");
  // An existing key has both value columns overwritten, so storing a text under a key that held a
  // number clears the number.
  put_ = Prepare("INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval");
  del_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  has_ = Prepare("SELECT 1 FROM prefs WHERE key = ?1");
  return get_ && put_ && del_ && has_;
}

sqlite3_stmt* SqliteStore::Prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return nullptr;
  return st;
}

void SqliteStore::Close() {
  // Statements go first, since sqlite3_close refuses to close a connection that still has some.
  // Nulling the pointers makes a second call harmless.
  for (sqlite3_stmt** st : {&get_, &put_, &del_, &has_}) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::Error(std::string("stored settings: ") + (err ? err : "error"));
    sqlite3_free(err);
  }
}

// The default is returned both for a missing key and for one that holds text: after SetString("a",
// "5"), GetInt("a", 7) gives 7.
int SqliteStore::GetInt(const std::string& key, int d) {
  sqlite3_reset(get_);
  // SQLITE_TRANSIENT makes SQLite copy the key, so the binding does not depend on the caller's
  // string.
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int v = d;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) != SQLITE_NULL) v = sqlite3_column_int(get_, 0);
  // Ends the read now; a statement left on its row would keep its read transaction open.
  sqlite3_reset(get_);
  return v;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& d) {
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::string v = d;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 1) != SQLITE_NULL) {
    const unsigned char* t = sqlite3_column_text(get_, 1);
    // Copies by byte count, so embedded zero bytes survive, and before the reset, which
    // invalidates the pointer.
    v.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(get_, 1)));
  }
  sqlite3_reset(get_);
  return v;
}

// A non-null text selects the text column and number is ignored; otherwise number is stored. The
// other column is bound to null, which is how the getters tell the two kinds apart.
void SqliteStore::Put(const std::string& key, const std::string* text, int number) {
  sqlite3_reset(put_);
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (text) {
    sqlite3_bind_null(put_, 2);
    sqlite3_bind_text(put_, 3, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_int(put_, 2, number);
    sqlite3_bind_null(put_, 3);
  }
  // Autocommit: the statement is its own transaction, durable when step returns.
  if (sqlite3_step(put_) != SQLITE_DONE) Log::Error("stored settings: cannot write \"" + key + "\": " + sqlite3_errmsg(db_));
  sqlite3_reset(put_);
}

void SqliteStore::SetInt(const std::string& key, int value) { Put(key, nullptr, value); }
void SqliteStore::SetString(const std::string& key, const std::string& value) { Put(key, &value, 0); }

// True for a key of either kind, so a getter can still return its default when this says yes.
bool SqliteStore::HasKey(const std::string& key) {
  sqlite3_reset(has_);
  sqlite3_bind_text(has_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool found = sqlite3_step(has_) == SQLITE_ROW;
  sqlite3_reset(has_);
  return found;
}

void SqliteStore::DeleteKey(const std::string& key) {
  sqlite3_reset(del_);
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_step(del_);
  sqlite3_reset(del_);
}

// Removes the rows but keeps the table, so the prepared statements stay usable.
void SqliteStore::DeleteAll() { Exec("DELETE FROM prefs"); }

}  // namespace gw
