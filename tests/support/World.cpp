#include "World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/data/SceneLoader.h"

namespace gw::testing {

namespace {
// The desktop preferences (effects volume, window) of this test process: a folder of its own,
// so no test reads the developer's own preferences or leaves any behind.
class TestConfigFolder {
 public:
  TestConfigFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gw-test-config.XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TestConfigFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
}  // namespace

World::World(WorldOptions o) {
  static const TestConfigFolder config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  // Tests never touch the machine's sound card or display unless a test asks for them.
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  EngineOptions eo;
  eo.seed = o.seed;
  eo.headless = true;
  eo.language = o.language;
  eo.screenWidth = o.screenWidth;
  eo.screenHeight = o.screenHeight;
  eo.assetsDir = o.assetsDir;
  engine_ = std::make_unique<Engine>(eo);  // its default store is in memory
  log_ = std::make_unique<LogCapture>();    // joins the engine just made
}

World::~World() {
  for (const std::string& line : UnexpectedErrors()) ADD_FAILURE() << "unexpected error line: " << line;
  for (const std::string& text : expected_) {
    bool seen = std::any_of(log_->lines().begin(), log_->lines().end(), [&](const LogLine& l) {
      return l.level == LogLevel::Error && l.text.find(text) != std::string::npos;
    });
    if (!seen) ADD_FAILURE() << "expected an error line containing \"" << text << "\", none came";
  }
  log_.reset();  // before its engine
}

void World::ExpectErrors(std::initializer_list<std::string> texts) {
  expected_.insert(expected_.end(), texts.begin(), texts.end());
}

void World::AllowErrors(std::initializer_list<std::string> texts) {
  allowed_.insert(allowed_.end(), texts.begin(), texts.end());
}

std::vector<std::string> World::UnexpectedErrors() const {
  std::vector<std::string> out;
  for (const LogLine& l : log_->lines()) {
    if (l.level != LogLevel::Error) continue;
    auto in = [&](const std::vector<std::string>& texts) {
      return std::any_of(texts.begin(), texts.end(),
                         [&](const std::string& t) { return l.text.find(t) != std::string::npos; });
    };
    bool claimed = in(expected_) || in(allowed_);
    if (!claimed) out.push_back(l.context.empty() ? l.text : l.text + " (on \"" + l.context + "\")");
  }
  return out;
}

void World::LoadSceneText(const std::string& json, const std::string& label) {
  SceneLoader::LoadSceneText(scene(), json, label);
}

}  // namespace gw::testing
