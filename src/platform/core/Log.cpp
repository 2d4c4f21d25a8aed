/*
 * Sends each log line to two places: the captures registered with the current engine, and stderr
 * through spdlog. The public log calls differ only in the level they pass to one shared write
 * function, which names the context entity, counts errors, feeds the captures and then filters for
 * stderr. The quiet switch and the threshold belong to the process, while captures and the error
 * count belong to an engine.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace gw {
namespace {
// Built once on first use, because spdlog refuses a second logger registered under the same name.
spdlog::logger& Logger() {
  static auto logger = [] {
    auto l = spdlog::stderr_color_mt("gunwheel");
    l->set_pattern("%^%l%$: %v");
    l->set_level(spdlog::level::trace);  // the threshold is ours (Log::SetLevel)
    return l;
  }();
  return *logger;
}
bool& Quiet() {
  static bool quiet = false;  // a switch for the process's stderr, not game state
  return quiet;
}
LogLevel& Finest() {
  static LogLevel finest = LogLevel::Info;  // likewise: how much of the log the process shows
  return finest;
}
// Ranks levels explicitly, so filtering does not depend on the enum's declaration order.
int Severity(LogLevel l) {
  switch (l) {
    case LogLevel::Error: return 3;
    case LogLevel::Warn: return 2;
    case LogLevel::Info: return 1;
    case LogLevel::Debug: return 0;
  }
  return 1;
}

void Write(LogLevel level, std::string_view text, const Object* context) {
  std::string ctx;
  // A component is reported under its entity's name; a null context matches neither cast and
  // leaves the name empty.
  if (auto* e = dynamic_cast<const Entity*>(context))
    ctx = e->name;
  else if (auto* c = dynamic_cast<const Component*>(context))
    ctx = c->entity().name;
  if (Engine* engine = Engine::TryGet()) {
    if (level == LogLevel::Error) engine->CountErrorLine();
    for (LogCapture* cap : engine->logCaptures()) cap->Append({level, std::string(text), ctx});
  }
  // Tested only after counting and capturing, so silenced lines still reach both. With the
  // threshold at Warn, an Info line (1 < 2) stops here.
  if (Quiet() || Severity(level) < Severity(Finest())) return;
  spdlog::level::level_enum as = spdlog::level::info;
  switch (level) {
    case LogLevel::Error: as = spdlog::level::err; break;
    case LogLevel::Warn: as = spdlog::level::warn; break;
    case LogLevel::Info: as = spdlog::level::info; break;
    case LogLevel::Debug: as = spdlog::level::debug; break;
  }
  if (ctx.empty())
    Logger().log(as, "{}", text);
  else
    Logger().log(as, "{} (on \"{}\")", text, ctx);
}
}  // namespace

void Log::Info(std::string_view text, const Object* context) { Write(LogLevel::Info, text, context); }
void Log::Error(std::string_view text, const Object* context) { Write(LogLevel::Error, text, context); }
void Log::Warn(std::string_view text, const Object* context) { Write(LogLevel::Warn, text, context); }
void Log::Debug(std::string_view text, const Object* context) { Write(LogLevel::Debug, text, context); }
void Log::SetQuiet(bool quiet) { Quiet() = quiet; }
void Log::SetLevel(LogLevel finest) { Finest() = finest; }
LogLevel Log::level() { return Finest(); }
// Matches lower-case names exactly; an unknown name returns false and leaves the threshold as it
// was.
bool Log::SetLevel(std::string_view name) {
  for (auto [n, l] : {std::pair{"error", LogLevel::Error}, {"warn", LogLevel::Warn}, {"info", LogLevel::Info},
                      {"debug", LogLevel::Debug}})
    if (name == n) {
      Finest() = l;
      return true;
    }
  return false;
}

// Made with no current engine, a capture stays empty, even if an engine is created later.
LogCapture::LogCapture() : engine_(Engine::TryGet()) {
  lines_.reserve(4096);  // a long headless run logs a line per hit; growing it would show up as play's allocations
  if (engine_) engine_->logCaptures().push_back(this);
}
LogCapture::~LogCapture() {
  // Leave the engine it joined, which need not be the current one by now (tests make several).
  if (engine_) {
    auto& v = engine_->logCaptures();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (auto& l : lines_)
    if (l.text.find(text) != std::string::npos) ++n;
  return n;
}
int LogCapture::ErrorCount() const {
  int n = 0;
  for (auto& l : lines_)
    if (l.level == LogLevel::Error) ++n;
  return n;
}

}  // namespace gw
