#pragma once
// The entity pool keyed by template. Spawn hands out a parked clone of the template when there
// is one, otherwise a new clone, active at the asked position and rotation; Despawn deactivates
// a handed-out entity (at once or after a delay in scaled seconds) and parks it for the next
// Spawn of its template. An entity the pool did not hand out is destroyed instead.
//
// Reserve makes clones ahead of need, so that a level can grow its pools before play: such a
// clone lies inactive and unwoken, and is handed out as the new clone it stands for (after the
// parked ones), waking then and taking its place at the end of the scene's order.
//
// A parked clone keeps its place in the hierarchy; it simply lies inactive. Clones die with the
// scene like any entity; the pool forgets the dead ones (and those of a template that is gone).
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"

namespace gw {

class EntityPool final : public EngineSystem {
 public:
  // The facade game code calls (the pool of the current engine).
  static Entity* Spawn(const Entity& templateEntity, Vec3 position, Quat rotation, Transform* parent = nullptr);
  static void Despawn(Entity* entity, float delay = 0.0f);
  static bool IsSpawned(const Entity* entity);
  // Clones of the template made now, up to `count` of them parked or ready in all.
  static void Reserve(const Entity& templateEntity, int count);

  Entity* SpawnClone(const Entity& templateEntity, Vec3 position, Quat rotation, Transform* parent);
  void DespawnEntity(Entity* entity, float delay);
  bool IsHandedOut(const Entity* entity) const;  // spawned and not parked
  bool IsPooled(const Entity* entity) const;     // handed out or parked by this pool
  int parkedCount(const Entity& templateEntity) const;
  int cloneCount(const Entity& templateEntity) const;  // live clones, parked or not
  int readyCount(const Entity& templateEntity) const;  // clones made ahead and not handed out yet
  void ReserveClones(const Entity& templateEntity, int count);

  void OnEndFrame() override;     // delayed despawns that are due
  void OnSceneLoaded() override;  // forget the clones the old scene took with it

 private:
  struct Record {
    Ref<Entity> entity;
    const void* key = nullptr;  // the entity's life block
    uint32_t pool = 0;
    bool parked = false;
    double despawnAt = -1;  // scaled time of a pending despawn, < 0: none
  };
  struct Pool {
    Ref<Entity> templ;
    const void* key = nullptr;  // the template's life block
    std::vector<uint32_t> parked;  // record indices
    std::vector<Ref<Entity>> ready;  // made ahead, never woken; handed out first to last
    std::size_t nextReady = 0;
  };
  Record* Find(const Entity* e);
  const Record* Find(const Entity* e) const;
  uint32_t PoolFor(const Entity& templ);
  Entity* TakeReady(uint32_t pool, Vec3 position, Quat rotation, Transform* parent);
  const Pool* FindPool(const Entity& templ) const;
  void Park(uint32_t record);
  void Forget(uint32_t record);
  void Sweep();  // drop records of dead entities, keep parked lists consistent

  std::vector<Pool> pools_;
  std::vector<Record> records_;
  std::vector<uint32_t> freeRecords_;
  // Life block -> record (lookup only). Its nodes come and go as clones are handed out and
  // forgotten in play, so they circulate in the block cache.
  std::unordered_map<const void*, uint32_t, std::hash<const void*>, std::equal_to<const void*>,
                     CacheAllocator<std::pair<const void* const, uint32_t>>>
      byEntity_;
  std::vector<uint32_t> pending_;                       // records with a delayed despawn
  std::vector<uint32_t> due_;
  uint32_t framesSinceSweep_ = 0;
};

}  // namespace gw
