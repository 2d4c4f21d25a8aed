#pragma once
// Diagnostics: plain lines and error lines, optionally naming the entity they concern.
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class Engine;
class Object;

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;     // the line as the game wrote it
  std::string context;  // name of the context entity, empty if none
};

class Log {
 public:
  static void Info(std::string_view text, const Object* context = nullptr);
  static void Error(std::string_view text, const Object* context = nullptr);
  // Lines also go to stderr unless quiet (tests that expect errors may silence them).
  static void SetQuiet(bool quiet);
};

// Collects every line written to the current engine while it lives (nested captures all see
// every line).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;  // any line containing text
  int Count(std::string_view text) const;
  int ErrorCount() const;
  void Clear() { lines_.clear(); }
  void Append(LogLine line) { lines_.push_back(std::move(line)); }

 private:
  friend class Log;
  Engine* engine_;  // the engine it listens to: the current one when it was made
  std::vector<LogLine> lines_;
};

}  // namespace gw
