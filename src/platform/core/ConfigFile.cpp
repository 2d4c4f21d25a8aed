/*
 * Holds preferences as an ordered list of text pairs between Load and Save. Load replaces the
 * list, Set changes it in memory, and Save writes the whole list out. Comment lines and malformed
 * lines are not kept, so a Load followed by a Save drops them.
 */
#include "platform/core/ConfigFile.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"

namespace gw {

namespace fs = std::filesystem;

std::string ConfigFile::Folder() {
  fs::path base;
  // A variable that is set but empty counts as unset.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = fs::path(x);
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = fs::path(h) / ".config";
  else
    return {};
  return (base / "gunwheel").string();
}

std::string ConfigFile::PathOf(const std::string& name) {
  std::string folder = Folder();
  return folder.empty() ? std::string() : (fs::path(folder) / name).string();
}

bool ConfigFile::Load() {
  entries_.clear();
  if (path_.empty()) return false;
  std::ifstream in(path_);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c"; spaces are kept.
    if (eq == std::string::npos || eq == 0 || line[0] == '#') continue;
    // Through Set, so of a repeated key the last value wins, in the first one's place.
    Set(line.substr(0, eq), line.substr(eq + 1));
  }
  return true;
}

bool ConfigFile::Save() const {
  if (path_.empty()) return false;
  std::error_code ec;
  fs::path file(path_);
  // A failure here is not tested by itself: the stream below then cannot open, and that is
  // reported.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const auto& [k, v] : entries_) out << k << '=' << v << '\n';
    // Pushes buffered text out so that a full disk shows in the stream's state before the test.
    out.flush();
    if (!out) {
      Log::Warn("desktop preferences " + path_ + " cannot be written; they are not kept this run");
      fs::remove(tmp, ec);
      return false;
    }
  }
  // The stream's block has closed the temporary by now, and it lies in the same folder as the file
  // it replaces.
  fs::rename(tmp, file, ec);
  if (ec) {
    Log::Warn("desktop preferences " + path_ + " cannot be written: " + ec.message());
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

std::optional<std::string> ConfigFile::Get(const std::string& key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return v;
  return std::nullopt;
}

std::optional<int> ConfigFile::GetInt(const std::string& key, int lo, int hi) const {
  std::optional<std::string> text = Get(key);
  if (!text) return std::nullopt;
  int v = 0;
  const char* end = text->data() + text->size();
  auto [p, err] = std::from_chars(text->data(), end, v);
  // The whole text must be the number: for 0 to 100, "80" gives 80, while "80%", "" and "101" give
  // nothing.
  if (err != std::errc() || p != end || v < lo || v > hi) return std::nullopt;
  return v;
}

void ConfigFile::Set(const std::string& key, std::string value) {
  // One line a key: a newline in a value would start a line of its own.
  std::erase(value, '\n');
  for (auto& [k, v] : entries_)
    if (k == key) {
      v = std::move(value);
      return;
    }
  entries_.emplace_back(key, std::move(value));
}

}  // namespace gw
