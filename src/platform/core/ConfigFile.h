#pragma once
// A small file of desktop preferences, one "key=value" a line, in the user's configuration folder
// ($XDG_CONFIG_HOME/gunwheel/, else ~/.config/gunwheel/). These are the machine's preferences (the
// window's place, the effects volume), kept apart from the game's stored settings, which a new
// career deletes.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gw {

class ConfigFile {
 public:
  // The folder the files live in; empty when neither XDG_CONFIG_HOME nor HOME is set.
  static std::string Folder();
  // The file `name` in Folder(); empty when there is no folder.
  static std::string PathOf(const std::string& name);

  // A file at `path` (nothing is read yet); an empty path keeps everything in memory.
  explicit ConfigFile(std::string path) : path_(std::move(path)) {}

  // Reads the file; false (and nothing kept) when it is missing or unreadable. Lines that are not
  // "key=value" are skipped, so a hand-edited file never stops the game.
  bool Load();
  // Writes the file through a temporary one (a crash mid-write leaves the old file whole),
  // making the folder first. False, with one warning line, when it cannot be written.
  bool Save() const;

  std::optional<std::string> Get(const std::string& key) const;
  // A whole number in [lo, hi]; nothing when missing, not a number or out of range.
  std::optional<int> GetInt(const std::string& key, int lo, int hi) const;
  void Set(const std::string& key, std::string value);
  void SetInt(const std::string& key, int value) { Set(key, std::to_string(value)); }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::string>> entries_;  // in the file's order
};

}  // namespace gw
