/*
 * Forwards spawn and despawn calls to PoolsManager unchanged, with no checks or state added.
 */
#include "pools/Extentions.h"

#include "pools/PoolsManager.h"

namespace gw {

Entity* Extentions::Spawn(const Entity* templ, Vec3 position, Quat rotation) {
  return PoolsManager::Spawn(templ, position, rotation);
}

void Extentions::Despawn(Entity* target) { PoolsManager::Despawn(target); }

}  // namespace gw
