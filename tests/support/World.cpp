#include "World.h"

#include "platform/data/SceneLoader.h"

namespace gw::testing {

World::World(WorldOptions o) {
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
