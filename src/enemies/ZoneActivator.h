#pragma once
// A placeholder in the level: once the player car comes within the spawn distance it clones one
// of its enemy templates in its own place and removes itself.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class ZoneActivator : public Component {
  GW_COMPONENT(ZoneActivator, Component)

  bool a = false;                   // the zone has fired
  std::function<void()> aa;         // added to the onDie of the enemy the zone creates (run time)
  Ref<Transform> myTransform;       // own transform
  Ref<Transform> playerTransform;   // the player car's transform
  bool setAa = false;               // `aa` is to be added
  float spawnDistance = 50;         // replaced before the first frame by the level's value, m
  std::vector<Ref<Entity>> zList;   // enemy templates to choose from

  void CheckSpawn();
  Entity* ActivateZ();
  void SetStartOnDie(std::function<void()> aaa);

  void Start() override;

  static void Reflect(TypeBuilder<ZoneActivator>& t);
};

}  // namespace gw
