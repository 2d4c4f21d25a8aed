/*
 * Builds the parent entity for a pool's parked clones, grouping such roots under one shared
 * "Instances" entity that later calls reuse.
 */
#include "pools/Utils.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace gw {

Entity* Utils::CreateRoot(const std::string& name) {
  Scene& scene = Engine::Get().scene();
  Entity* instances = FindActiveEntity("Instances");
  if (!instances) instances = scene.CreateEntity("Instances");
  Entity* root = scene.CreateEntity(name + "_Root");
  root->transform().SetParent(&instances->transform(), true);
  return root;
}

}  // namespace gw
