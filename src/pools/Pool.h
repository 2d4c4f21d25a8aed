#pragma once
// One named pool of ready clones of a template: filled once before the registry's first frame,
// it hands out the clone parked longest ago and takes clones back. A plain record held in
// PoolsManager's list, set up in the scene.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {

class Entity;
class Transform;

// How a pool parks an entity: deactivate it, or leave it active at the pool's park position.
enum class DespawnMode { Deactivate = 0, Move = 1 };
template <>
struct EnumNames<DespawnMode> {
  static constexpr std::array<const char*, 2> names{"Deactivate", "Move"};
};

// Bit flags (3 = both): what a pool does to the entity's audio source or particle system when it
// hands it out and takes it back. Stored as an int so that the combination reads from the scene.
struct ComponentHandlingType {
  static constexpr int playOnSpawn = 1;
  static constexpr int stopOnDespawn = 2;
};

// Kind of a pool's template: 0 plain entity, 1 has an audio source, 2 has a particle system.
enum class PoolType { GameObject = 0, Audio = 1, Particles = 2 };

struct Pool {
  Pool();
  explicit Pool(Entity* templ);

  Ref<Entity> templ;                     // the template the pool clones (scene name "template")
  std::string id;                        // free text, read by nothing
  DespawnMode mode = DespawnMode::Deactivate;
  Vec3 despawnPos{-100, -100, -100};     // world position of parked entities in Move mode
  std::vector<Ref<Entity>> despawned;    // parked, ready; the head is handed out first
  std::vector<Ref<Entity>> spawned;      // handed out, not yet returned
  Ref<Transform> m_Root;                 // parent of every parked entity; made at set-up
  bool allowGrowth = false;              // an empty pool clones one more instead of refusing
  bool debugMessages = true;             // this pool may log its growth
  bool useCustomRoot = false;            // kept, read by nothing
  int audioHandling = 0;                 // ComponentHandlingType bits for the audio source
  int particleHandling = 0;              // ComponentHandlingType bits for the particle system
  int size = 0;                          // clones made at set-up; raised by each growth
  bool playOnSpawn = false;              // kept, read by nothing
  bool stopOnDespawn = false;            // kept, read by nothing
  bool Audio = false;                    // the template carries an audio source
  bool Particles = false;                // the template carries a particle system

  Entity* Template() const { return templ.get(); }
  // Only the scene-editing tools change a pool's template; while the game runs this does nothing.
  void SetTemplate(Entity*) {}
  // The template's name, "None" without one; a view, so that looking a pool up by name in play
  // copies no text.
  std::string_view poolName() const;
  int spawnedCount() const { return static_cast<int>(spawned.size()); }
  int leftCount() const { return static_cast<int>(despawned.size()); }
  int totalCount() const { return spawnedCount() + leftCount(); }
  bool Empty() const { return despawned.empty(); }
  bool GO() const { return !Audio && !Particles; }
  PoolType Type() const;

  void Initialize();
  void AddewObject();
  Entity* Spawn(Vec3 pos, Quat rot);
  template <class T>
  T* Spawn(Vec3 pos, Quat rot);
  void Despawn(Entity* target);
  Entity* Pop();
  void Push(Entity* obj);
  void ClearAndDestroy();
  void DespawnAll();

  static void Reflect(RecordInfo<Pool>& r);

 private:
  Entity* CloneParked();  // one more clone of the template, parked under the root
  void Park(Entity& e) const;
};

}  // namespace gw

#include "platform/core/Entity.h"

namespace gw {
template <class T>
T* Pool::Spawn(Vec3 pos, Quat rot) {
  Entity* e = Spawn(pos, rot);
  return e ? e->GetComponent<T>() : nullptr;
}
}  // namespace gw
