#pragma once
// The stored settings on SQLite: one table of int or text values under text keys. Every write
// is its own committed transaction, so a value acknowledged before a crash is there afterwards.
#include <memory>
#include <string>

#include "platform/core/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gw {

class SqliteStore final : public KeyValueStore {
 public:
  // Opens (or creates) the database at `path`; ":memory:" keeps it in memory. A file that is
  // not a valid store is renamed beside itself (suffix ".corrupt-<n>") with an error line naming
  // both paths, and a fresh store is started in its place.
  static std::unique_ptr<SqliteStore> Open(const std::string& path);
  ~SqliteStore() override;

  int GetInt(const std::string& key, int defaultValue) override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& defaultValue) override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;

  const std::string& path() const { return path_; }
  // The path a damaged file was moved to, empty if none was.
  const std::string& setAsidePath() const { return setAside_; }

  // The default location: $XDG_DATA_HOME/gunwheel/settings.db (or ~/.local/share/...).
  static std::string DefaultPath();

 private:
  SqliteStore() = default;
  bool OpenAndCheck(const std::string& path);
  void Close();
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  void Put(const std::string& key, const std::string* text, int number);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string setAside_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
};

}  // namespace gw
