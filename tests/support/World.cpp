#include "World.h"

#include <cstdlib>

#include "platform/data/SceneLoader.h"

namespace gw::testing {

World::World(WorldOptions o) {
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
}

World::~World() = default;

void World::LoadSceneText(const std::string& json, const std::string& label) {
  SceneLoader::LoadSceneText(scene(), json, label);
}

}  // namespace gw::testing
