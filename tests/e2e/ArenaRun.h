#pragma once
// Whole arena runs of the game's own executable, headless, with the autopilot playing: the
// summary line each prints and the figures read out of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace gw::testing {

struct ArenaRun {
  std::string line;  // the summary line, empty if the run printed none
  int exitCode = -1;

  // A figure of the line ("kills", "survival", "hash"), or "" when missing.
  std::string Text(const std::string& key) const {
    std::string k = " " + key + "=";
    auto at = (" " + line).find(k);
    if (at == std::string::npos) return {};
    auto start = at + k.size() - 1;
    auto end = line.find(' ', start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  double Number(const std::string& key) const {
    std::string t = Text(key);
    return t.empty() ? -1 : std::stod(t);
  }
};

// Runs the game for `seconds` of game time with `seed`; the store is a fresh file at `store`.
inline ArenaRun RunArena(double seconds, unsigned seed, const std::string& store, const std::string& extra = "") {
  std::filesystem::remove(store);
  std::string cmd = std::string(GW_GAME_BINARY) + " --headless --autopilot --quiet --hash --seconds " +
                    std::to_string(seconds) + " --seed " + std::to_string(seed) + " --store '" + store + "' " +
                    extra + " 2>/dev/null";
  ArenaRun run;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[2048];
  while (std::fgets(buf, sizeof buf, pipe)) {
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.rfind("frames=", 0) == 0) run.line = s;
  }
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string TempStore(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("gw_arena_" + name + "_" + std::to_string(::getpid()) + ".db"))
      .string();
}

}  // namespace gw::testing
