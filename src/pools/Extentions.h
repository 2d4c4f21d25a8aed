#pragma once
// Pool calls written on the entity they concern, for the callers that read better that way.
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace gw {

class Extentions {
 public:
  // PoolsManager::Spawn by template.
  static Entity* Spawn(const Entity* templ, Vec3 position, Quat rotation);
  // The spawned entity's T, or null when the spawn gives nothing.
  template <class T>
  static T* Spawn(const Entity* templ, Vec3 position, Quat rotation) {
    Entity* e = Spawn(templ, position, rotation);
    return e ? e->GetComponent<T>() : nullptr;
  }
  // PoolsManager::Despawn.
  static void Despawn(Entity* target);
};

}  // namespace gw
