#pragma once
// A headless engine for tests: fixed seed, in-memory store, virtual clock.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace gw::testing {

struct WorldOptions {
  uint64_t seed = 1;
  SystemLanguage language = SystemLanguage::English;
  int screenWidth = 1280;
  int screenHeight = 720;
  std::string assetsDir;  // empty: the project's assets/
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();

  Engine& engine() { return *engine_; }
  Scene& scene() { return engine_->scene(); }

  void Step(int frames = 1) { engine_->Step(frames); }
  void RunSeconds(double seconds) { engine_->RunSeconds(seconds); }
  // Load a scene from assets/ by name, or from JSON text.
  void LoadScene(const std::string& name) { engine_->LoadSceneNow(name); }
  void LoadSceneText(const std::string& json, const std::string& label = "test.json");
  Entity* CreateEntity(const std::string& name, Transform* parent = nullptr) {
    return scene().CreateEntity(name, parent);
  }

  // A test fails when its world logged an error line nobody expected. The error lines a test
  // provokes on purpose are claimed here: each entry claims every error line that contains it,
  // and an entry that claimed none by the end fails the test too. Checked when the world ends.
  void ExpectErrors(std::initializer_list<std::string> texts);
  // Error lines a trimmed-down fixture may cause in some of its tests and not others (a screen
  // without its buttons): claimed like the expected ones, but not required to come.
  void AllowErrors(std::initializer_list<std::string> texts);
  // The error lines so far that no entry claims (what the end of the world will report).
  std::vector<std::string> UnexpectedErrors() const;

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<LogCapture> log_;
  std::vector<std::string> expected_;
  std::vector<std::string> allowed_;
};

}  // namespace gw::testing
