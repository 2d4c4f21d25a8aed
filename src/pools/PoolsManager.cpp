/*
 * Routes spawn and despawn requests to the right pool in one shared list. The static operations
 * fetch the registry through Instance(), pick a pool by template or name and take an entity with
 * Pop, which Place then positions and notifies. Taking back searches the pools' spawned lists for
 * the one that handed the entity out. Start must run before the pools set up in the scene have
 * clones to give.
 */
#include "pools/PoolsManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"

namespace gw {

GW_REGISTER(PoolsManager)

Static<Ref<PoolsManager>> PoolsManager::instance{nullptr};

void PoolsManager::Reflect(TypeBuilder<PoolsManager>& t) {
  t.Fields<&PoolsManager::pools, &PoolsManager::debugMessages, &PoolsManager::spawnDespawnMessages>();
}

PoolsManager* PoolsManager::Instance() {
  // The scene is searched only while the cached reference is empty, and a new registry is made
  // only when that search finds none.
  if (!instance) instance = FindObjectOfType<PoolsManager>();
  if (!instance) instance = Engine::Get().scene().CreateEntity("Pool manager")->AddComponent<PoolsManager>();
  return instance.get();
}

// Names come from the templates, so a pool without a template answers to "None".
Pool* PoolsManager::operator[](std::string_view name) {
  for (Pool& p : pools)
    if (p.poolName() == name) return &p;
  return nullptr;
}

std::vector<Entity*> PoolsManager::Templates() const {
  std::vector<Entity*> out;
  out.reserve(pools.size());
  // Entry i belongs to pools[i]; a pool without a template leaves a null there.
  for (const Pool& p : pools) out.push_back(p.Template());
  return out;
}

namespace {
// The messages every spawn and despawn sends, named once; Start names them before play so
// that the first spawn in a fight does not register them then.
const MessageId& OnSpawnMessage() {
  static const MessageId id("OnSpawn");
  return id;
}
const MessageId& OnDespawnMessage() {
  static const MessageId id("OnDespawn");
  return id;
}
}  // namespace

void PoolsManager::Start() {
  OnSpawnMessage();
  OnDespawnMessage();
  for (Pool& p : pools) p.Initialize();
}

Pool* PoolsManager::FindByTemplate(const Entity* templ) {
  if (!templ) return nullptr;
  for (Pool& p : pools)
    if (p.templ.get() == templ) return &p;
  return nullptr;
}

void PoolsManager::Notify(Entity& e, bool spawn) const {
  if (spawnDespawnMessages)
    e.SendMessage(spawn ? OnSpawnMessage() : OnDespawnMessage(), {}, SendMessageOptions::DontRequireReceiver);
}

Entity* PoolsManager::Place(Entity* e, Vec3 position, Quat rotation) {
  e->transform().SetPosition(position);
  e->transform().SetRotation(rotation);
  // Sent after the move, so that a receiver of "OnSpawn" already sees the final position and
  // rotation.
  Instance()->Notify(*e, true);
  return e;
}

Pool* PoolsManager::CreatePool(Entity* templ) {
  PoolsManager* registry = Instance();
  // The new pool has no clones or root until Initialize is called on it. The returned pointer
  // points into the vector, so adding or removing pools can invalidate it.
  registry->pools.emplace_back(templ);
  return &registry->pools.back();
}

Entity* PoolsManager::Spawn(const Entity* templ, Vec3 position, Quat rotation) {
  Pool* pool = Instance()->FindByTemplate(templ);
  if (!pool) return nullptr;
  Entity* e = pool->Pop();
  if (!e) return nullptr;
  // The pool's audio and particle handling belongs to its own Spawn, not to this path.
  return Place(e, position, rotation);
}

Entity* PoolsManager::Spawn(std::string_view name, Vec3 position, Quat rotation) {
  PoolsManager* registry = Instance();
  Pool* pool = (*registry)[name];
  if (!pool) return nullptr;
  Entity* e = pool->Pop();
  if (!e) {
    if (registry->debugMessages) Log::Info("No such object left");
    return nullptr;
  }
  return Place(e, position, rotation);
}

void PoolsManager::Despawn(Entity* target) {
  if (!target) return;
  PoolsManager* registry = Instance();
  registry->Notify(*target, false);
  for (Pool& p : registry->pools) {
    // Membership of `spawned` decides the owner, so an entity that is already parked matches no
    // pool here.
    if (std::any_of(p.spawned.begin(), p.spawned.end(), [target](const Ref<Entity>& r) { return r.get() == target; })) {
      p.Despawn(target);
      return;
    }
  }
}

void PoolsManager::DespawnAll() {
  // This path parks through Push, so it sends no "OnDespawn" and stops no audio or particles.
  for (Pool& p : Instance()->pools) p.DespawnAll();
}

void PoolsManager::RegisterPool(const Pool& target) {
  PoolsManager* registry = Instance();
  // Identity is the address, not the name: a separate record with the same name is still appended,
  // and name lookups keep finding the earlier one.
  for (const Pool& p : registry->pools)
    if (&p == &target) return;
  registry->pools.push_back(target);
}

void PoolsManager::RemovePool(std::string_view name) {
  PoolsManager* registry = Instance();
  auto it = std::find_if(registry->pools.begin(), registry->pools.end(),
                         [name](const Pool& p) { return p.poolName() == name; });
  if (it != registry->pools.end()) registry->pools.erase(it);
}

}  // namespace gw
