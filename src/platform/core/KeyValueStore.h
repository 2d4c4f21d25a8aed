#pragma once
// The key/value store behind the stored settings: the engine owns one (in memory unless the
// application sets another, such as the SQLite store of platform/store).
#include <string>

namespace gw {

// Every write is committed at once; each write says whether it was.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual int GetInt(const std::string& key, int defaultValue) = 0;
  virtual bool SetInt(const std::string& key, int value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
  virtual bool SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual bool DeleteKey(const std::string& key) = 0;
  virtual bool DeleteAll() = 0;
  // False while what is written does not last beyond this run (a store that could not be opened
  // and fell back to memory, or whose writes fail); the start screen says so to the player.
  virtual bool saving() const { return true; }
};

}  // namespace gw
