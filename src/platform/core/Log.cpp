#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace gw {
namespace {
spdlog::logger& Logger() {
  static auto logger = [] {
    auto l = spdlog::stderr_color_mt("gunwheel");
    l->set_pattern("%^%l%$: %v");
    return l;
  }();
  return *logger;
}
bool& Quiet() {
  static bool quiet = false;  // a switch for the process's stderr, not game state
  return quiet;
}

void Write(LogLevel level, std::string_view text, const Object* context) {
  std::string ctx;
  if (auto* e = dynamic_cast<const Entity*>(context))
    ctx = e->name;
  else if (auto* c = dynamic_cast<const Component*>(context))
    ctx = c->entity().name;
  if (Engine* engine = Engine::TryGet()) {
    if (level == LogLevel::Error) engine->CountErrorLine();
    for (LogCapture* cap : engine->logCaptures()) cap->Append({level, std::string(text), ctx});
  }
  if (Quiet()) return;
  if (level == LogLevel::Error) {
    if (ctx.empty())
      Logger().error("{}", text);
    else
      Logger().error("{} (on \"{}\")", text, ctx);
  } else {
    Logger().info("{}", text);
  }
}
}  // namespace

void Log::Info(std::string_view text, const Object* context) { Write(LogLevel::Info, text, context); }
void Log::Error(std::string_view text, const Object* context) { Write(LogLevel::Error, text, context); }
void Log::SetQuiet(bool quiet) { Quiet() = quiet; }

LogCapture::LogCapture() : engine_(Engine::TryGet()) {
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
