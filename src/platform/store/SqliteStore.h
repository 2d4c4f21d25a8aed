#pragma once
// The stored settings on SQLite: one table of int or text values under text keys. Every write
// is its own committed transaction (WAL, synchronous=FULL), so a value acknowledged before a
// crash or a power cut is there afterwards.
#include <memory>
#include <string>

#include "platform/core/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gw {

class SqliteStore final : public KeyValueStore {
 public:
  enum class State {
    Saving,        // writes commit to the file
    InMemory,      // the file could not be used; this run's settings live in memory only
    WriteFailing,  // the file is open but its last write did not commit (full disk, read-only)
  };

  // Opens (or creates) the database at `path`; ":memory:" keeps it in memory. Never fails:
  // - a regular file that SQLite finds is not a database, or damaged, is renamed beside itself
  //   (suffix ".corrupt-<n>") with an error line naming both paths, and a fresh store starts;
  // - anything else that keeps the file from use (a directory or device at the path, a folder
  //   that cannot be reached or written, a store another process holds locked past a short wait)
  //   touches nothing and gives settings in memory, with one warning naming the path and why.
  static std::unique_ptr<SqliteStore> Open(const std::string& path);
  ~SqliteStore() override;

  int GetInt(const std::string& key, int defaultValue) override;
  bool SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& defaultValue) override;
  bool SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  bool DeleteKey(const std::string& key) override;
  bool DeleteAll() override;
  bool saving() const override { return state_ == State::Saving; }

  State state() const { return state_; }
  // Why the store is in memory or failing, in a few words; empty while saving.
  const std::string& problem() const { return problem_; }
  // The path asked for (also when the store fell back to memory).
  const std::string& path() const { return path_; }
  // The path a damaged file was moved to, empty if none was.
  const std::string& setAsidePath() const { return setAside_; }

  // The default location: $XDG_DATA_HOME/gunwheel/settings.db (or ~/.local/share/...).
  static std::string DefaultPath();

  // How long a store locked by another process is waited for, per statement.
  static constexpr int kBusyTimeoutMs = 1000;
  // Failed writes are logged once, then at most once per this many seconds of unscaled time.
  static constexpr double kFailureLogInterval = 60.0;

 private:
  struct Attempt {
    int code;             // SQLite's primary result code; SQLITE_OK when the store is usable
    std::string message;  // what went wrong, for the player's one line
  };

  SqliteStore() = default;
  std::string OpenFile(const std::string& path);  // empty when the file is in use, else why not
  std::string SetAside(const std::string& path);  // empty when moved, else why not
  Attempt TryOpen(const std::string& path);
  Attempt Problem(int code);
  void Close();
  bool Finish(sqlite3_stmt* st, const std::string& what);
  bool Written(bool ok, const std::string& what);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string setAside_;
  State state_ = State::Saving;
  std::string problem_;
  int unreportedFailures_ = 0;
  double lastFailureLog_ = -1e300;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
};

}  // namespace gw
