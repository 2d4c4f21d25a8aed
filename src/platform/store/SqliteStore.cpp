#include "platform/store/SqliteStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw {

namespace fs = std::filesystem;

std::string SqliteStore::DefaultPath() {
  // Built as paths, not by assigning a C string to a string: GCC 12 at -O3 sees an unbounded
  // copy in that assignment and warns of an overflow that cannot happen.
  fs::path base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = fs::path(x);
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = fs::path(h) / ".local/share";
  else
    base = ".";
  return (base / "gunwheel/settings.db").string();
}

namespace {
const char* KindOf(fs::file_type t) {
  switch (t) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::fifo: return "a pipe (FIFO)";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

double Now() {
  Engine* e = Engine::TryGet();
  return e ? e->time().unscaledTime : 0.0;
}
}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path) {
  std::unique_ptr<SqliteStore> s(new SqliteStore());
  s->path_ = path;
  if (path != ":memory:") {
    std::string why = s->OpenFile(path);
    if (why.empty()) return s;
    s->Close();
    s->state_ = State::InMemory;
    s->problem_ = why;
    Log::Warn("stored settings " + path + ": " + why + "; settings are kept in memory and will not be saved this run");
  }
  // An in-memory database cannot fail to open short of running out of memory.
  Attempt memory = s->TryOpen(":memory:");
  if (memory.code != 0) Log::Error("stored settings: cannot even keep them in memory: " + memory.message);
  return s;
}

std::string SqliteStore::OpenFile(const std::string& path) {
  // Only what this store made may be changed: look before SQLite creates or opens anything.
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
      fs::create_directories(parent, ec);
      if (ec) return "its folder " + parent.string() + " cannot be made (" + ec.message() + ")";
    }
  } else if (ec) {
    return "cannot be reached (" + ec.message() + ")";
  } else if (st.type() != fs::file_type::regular) {
    return std::string("is ") + KindOf(st.type()) + ", not a settings file";
  }
  Attempt a = TryOpen(path);
  if (a.code == SQLITE_NOTADB || a.code == SQLITE_CORRUPT) {
    Close();
    std::string moved = SetAside(path);
    if (!moved.empty()) return "is damaged (" + a.message + ") and " + moved;
    a = TryOpen(path);
  }
  if (a.code == 0) return {};
  if (a.code == SQLITE_BUSY || a.code == SQLITE_LOCKED) return "is in use by another process";
  return "cannot be opened (" + a.message + ")";
}

std::string SqliteStore::SetAside(const std::string& path) {
  // Damaged or foreign file: keep it for the player (and for us), start afresh beside it.
  std::error_code ec;
  std::string aside;
  for (int n = 1;; ++n) {
    aside = path + ".corrupt-" + std::to_string(n);
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
  }
  fs::rename(path, aside, ec);
  if (ec) return "could not be moved to " + aside + " (" + ec.message() + ")";
  for (const char* extra : {"-wal", "-shm"})
    if (fs::is_regular_file(fs::symlink_status(path + extra, ec))) fs::rename(path + extra, aside + extra, ec);
  Log::Error("stored settings " + path + " were damaged; moved them to " + aside + " and started from defaults");
  setAside_ = aside;
  return {};
}

SqliteStore::Attempt SqliteStore::Problem(int code) {
  std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  if (int e = db_ ? sqlite3_system_errno(db_) : 0) message += std::string(": ") + std::strerror(e);
  return {code & 0xff, message};
}

SqliteStore::Attempt SqliteStore::TryOpen(const std::string& path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Problem(rc);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // SQLite quietly opens a write-protected file for reading only; every write would then fail.
  if (sqlite3_db_readonly(db_, "main") == 1) return {SQLITE_READONLY, "the file is read-only"};
  // A header that is not SQLite's fails here (NOTADB); a damaged page fails the check (CORRUPT).
  sqlite3_stmt* st = nullptr;
  if ((rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr)) != SQLITE_OK) return Problem(rc);
  rc = sqlite3_step(st);
  std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return Problem(rc);
  if (verdict != "ok") return {SQLITE_CORRUPT, verdict};
  // FULL: each commit reaches the disk before the write returns, so it also survives a power
  // cut. Settings are written a few times a session, not every frame; the cost is measured in
  // the README's notes.
  if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr)) !=
      SQLITE_OK)
    return Problem(rc);
  // Taking the write lock once here finds a store that another process holds, rather than the
  // first write after a start screen.
  rc = sqlite3_exec(db_,
                    "BEGIN IMMEDIATE;"
                    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);"
                    "COMMIT;",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    Attempt a = Problem(rc);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return a;
  }
  // Keys and values are always bound as parameters, never spliced into the SQL text.
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get_, "SELECT ival, sval FROM prefs WHERE key = ?1"},
      {&put_, "INSERT INTO prefs(key, ival, sval) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval"},
      {&del_, "DELETE FROM prefs WHERE key = ?1"},
      {&has_, "SELECT 1 FROM prefs WHERE key = ?1"},
      {&clear_, "DELETE FROM prefs"}};
  for (auto [target, sql] : statements)
    if ((rc = sqlite3_prepare_v2(db_, sql, -1, target, nullptr)) != SQLITE_OK) return Problem(rc);
  return {0, {}};
}

void SqliteStore::Close() {
  for (sqlite3_stmt** st : {&get_, &put_, &del_, &has_, &clear_}) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

SqliteStore::~SqliteStore() { Close(); }

// Steps a write statement to its end; true if it committed.
bool SqliteStore::Finish(sqlite3_stmt* st, const std::string& what) {
  if (!st) return Written(false, what);
  // Autocommit: the statement is its own transaction, durable when step returns.
  bool ok = sqlite3_step(st) == SQLITE_DONE;
  if (!ok) problem_ = sqlite3_errmsg(db_);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return Written(ok, what);
}

// Records the outcome of a write. A failing disk fails every write: the first failure is logged
// at once, later ones in one line a minute that counts them.
bool SqliteStore::Written(bool ok, const std::string& what) {
  if (state_ == State::InMemory) return ok;
  if (ok) {
    if (state_ == State::WriteFailing) {
      Log::Info("stored settings " + path_ + " are being saved again");
      state_ = State::Saving;
      problem_.clear();
      unreportedFailures_ = 0;
    }
    return true;
  }
  if (!get_) problem_ = "the store is not open";
  state_ = State::WriteFailing;
  ++unreportedFailures_;
  double now = Now();
  if (now - lastFailureLog_ >= kFailureLogInterval) {
    std::string more = unreportedFailures_ > 1 ? " (" + std::to_string(unreportedFailures_) + " writes failed)" : "";
    Log::Error("stored settings " + path_ + ": cannot write " + what + ": " + problem_ + more);
    lastFailureLog_ = now;
    unreportedFailures_ = 0;
  }
  return false;
}

int SqliteStore::GetInt(const std::string& key, int d) {
  if (!get_) return d;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int v = d;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 0) != SQLITE_NULL) v = sqlite3_column_int(get_, 0);
  sqlite3_reset(get_);
  return v;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& d) {
  if (!get_) return d;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::string v = d;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_type(get_, 1) != SQLITE_NULL) {
    const unsigned char* t = sqlite3_column_text(get_, 1);
    v.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(get_, 1)));
  }
  sqlite3_reset(get_);
  return v;
}

bool SqliteStore::SetInt(const std::string& key, int value) {
  if (put_) {
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, value);
    sqlite3_bind_null(put_, 3);
  }
  return Finish(put_, "\"" + key + "\"");
}

bool SqliteStore::SetString(const std::string& key, const std::string& value) {
  if (put_) {
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(put_, 2);
    sqlite3_bind_text(put_, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  return Finish(put_, "\"" + key + "\"");
}

bool SqliteStore::HasKey(const std::string& key) {
  if (!has_) return false;
  sqlite3_reset(has_);
  sqlite3_bind_text(has_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool found = sqlite3_step(has_) == SQLITE_ROW;
  sqlite3_reset(has_);
  return found;
}

bool SqliteStore::DeleteKey(const std::string& key) {
  if (del_) sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return Finish(del_, "(delete \"" + key + "\")");
}

bool SqliteStore::DeleteAll() { return Finish(clear_, "(delete all)"); }

}  // namespace gw
