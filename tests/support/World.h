#pragma once
// A headless engine for tests: fixed seed, in-memory store, virtual clock.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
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
  // Error lines this test provokes on purpose: each entry claims the lines that contain it.
  void ExpectErrors(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) expectedErrors_.emplace_back(t);
  }

 private:
  std::unique_ptr<Engine> engine_;
  std::vector<std::string> expectedErrors_;
};

}  // namespace gw::testing
