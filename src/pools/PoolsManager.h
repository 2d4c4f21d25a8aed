#pragma once
// The registry of the scene's pools. Reached through Instance(), which finds the live registry
// or makes one; the static operations act on that registry. Lookups take the first match in
// list order.
#include <string>
#include <string_view>
#include <vector>

#include "pools/Pool.h"
#include "pools/Singleton.h"

namespace gw {

class PoolsManager : public Singleton<PoolsManager> {
  GW_COMPONENT(PoolsManager, Singleton<PoolsManager>)

  static Static<Ref<PoolsManager>> instance;  // the live registry, cached by Instance()
  std::vector<Pool> pools;
  bool debugMessages = true;         // allows "No such object left" and the growth line
  bool spawnDespawnMessages = true;  // allows the "OnSpawn" and "OnDespawn" notifications

  // The live registry; made on an entity "Pool manager" when the scene has none. Never null.
  static PoolsManager* Instance();

  Pool* operator[](std::string_view name);  // the first pool of that name, or null
  std::vector<Entity*> Templates() const;

  void Start() override;  // fills every pool, in list order

  static Pool* CreatePool(Entity* templ);
  static Entity* Spawn(std::string_view name, Vec3 position, Quat rotation);
  static Entity* Spawn(const Entity* templ, Vec3 position, Quat rotation);
  static void Despawn(Entity* target);
  static void DespawnAll();
  static void RegisterPool(const Pool& target);  // a copy, unless it is one of the list
  static void RemovePool(std::string_view name);

  // "OnSpawn" / "OnDespawn" to a pooled entity when the registry allows them.
  void Notify(Entity& e, bool spawn) const;

  static void Reflect(TypeBuilder<PoolsManager>& t);

 private:
  Pool* FindByTemplate(const Entity* templ);
  static Entity* Place(Entity* e, Vec3 position, Quat rotation);
};

}  // namespace gw
