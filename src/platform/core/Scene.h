#pragma once
// The live scene: owns every entity, runs the lifecycle steps, queues destruction, and keeps
// the deferred calls and timed routines of its components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace gw {

class Engine;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  const SceneInfo& info() const { return info_; }

  // A new, active, empty entity (a root unless parent is given).
  Entity* CreateEntity(std::string name, Transform* parent = nullptr);

  // Clone an entity or template tree. References inside the tree are remapped to the copies.
  // The clone is active if the source is (templates: if their root is marked active).
  Entity* Instantiate(const Entity& source);
  Entity* Instantiate(const Entity& source, Vec3 position, Quat rotation, Transform* parent = nullptr);
  Entity* Instantiate(const Entity& source, Transform* parent, bool worldPositionStays = false);

  // A clone made ahead of need (pools): its root lies inactive, so nothing of it wakes until it
  // is activated; then it wakes as a new clone would.
  Entity* InstantiateInactive(const Entity& source);
  // The scene's list of entities is in order of creation, and searches and the game's state hash
  // read it in that order: a clone made ahead of need takes its place at the end when handed out,
  // as if made then. Nothing happens when the tree does not lie in one piece in the list.
  void MoveTreeToEnd(Entity& root);

  // Destruction happens at the end of the frame, after `delay` scaled seconds.
  void Destroy(Object* obj, float delay = 0.0f);
  // At once (pools, tests). While a message handler of the entity (or of one in its tree) runs,
  // the destroy is refused with an error line and done at the end of the frame instead.
  void DestroyImmediate(Object* obj);
  void DontDestroyOnLoad(Entity* e);

  // Lookups over live, active entities (FindObjectsOfType: active and enabled or not, but the
  // entity must be active, as the game expects of "live instances").
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    VisitComponents(T::StaticType(), includeInactive, [&](Component* c) {
      found = static_cast<T*>(c);
      return false;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitComponents(T::StaticType(), includeInactive, [&](Component* c) {
      out.push_back(static_cast<T*>(c));
      return true;
    });
    return out;
  }
  // The same search without a list: fn(T*) for each found. The adapter captures one reference,
  // which std::function keeps in place, so a search every few frames costs no heap.
  template <class T, class Fn>
  void ForEachObjectOfType(Fn&& fn, bool includeInactive = false) const {
    VisitComponents(T::StaticType(), includeInactive, [&fn](Component* c) {
      fn(static_cast<T*>(c));
      return true;
    });
  }
  // One walk over the scene for several types at once: found[k] gets the live instances of the
  // k-th type, each list in the order FindObjectsOfType gives (the lists are cleared first, and
  // keep their room from one search to the next).
  template <class... T>
  void CollectObjectsOfTypes(std::vector<Component*> (&found)[sizeof...(T)], bool includeInactive = false) const {
    const TypeInfo* types[] = {&T::StaticType()...};
    VisitComponentsOfTypes(types, found, sizeof...(T), includeInactive);
  }
  Entity* FindActiveEntity(std::string_view name) const;
  std::vector<Entity*> FindEntitiesWithTag(std::string_view tag) const;
  Entity* FindEntityWithTag(std::string_view tag) const;
  const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }
  std::vector<Entity*> roots() const;
  size_t entityCount() const;  // live, non-template entities

  // ---- used by the engine's frame ----
  void RunPendingStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void RunWillRender();
  void RunInvokes();
  void ResumeRoutines(Routine::Wait phase);  // Frame/Scaled/Realtime in the frame, FixedStep after physics
  void FlushDestroys();

  // ---- used by components ----
  void AddInvoke(Component* c, MessageId method, float delay, float rate);
  void CancelInvokes(const Component* c, MessageId method = {});
  bool HasInvoke(const Component* c, MessageId method) const;
  RoutineId StartRoutine(Component* c, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component* c);
  size_t routineCount() const { return routines_.size(); }

  // ---- used by the loader ----
  // Entities built detached: no creation steps until ActivateLoaded().
  Entity* CreateDetached(std::string name, Transform* parent);
  // A copy of a tree with its fields copied and references remapped, not yet awake.
  Entity* CloneDetached(const Entity& source, Transform* parent);
  void AdoptTemplate(Entity* root);  // marks a built tree as a template (never awake)
  void ActivateLoaded(const std::vector<Entity*>& roots);  // creation + enable for all, then starts queued
  void DestroyTreeSilently(Entity* root);  // a failed load: no lifecycle steps at all
  void UnloadForSceneChange();             // destroy everything not marked to survive
  void SetInfo(SceneInfo info) { info_ = std::move(info); }

  // ---- used by Entity / Component ----
  void OnComponentAdded(Component* c);
  void OnTypeBitsChanged(const Entity& e);  // after a component was added to it
  void OnEntityActiveChanged(Entity& e, bool nowActive);
  void OnComponentEnabledChanged(Component* c);

 private:
  struct Invoke {
    Ref<Component> target;
    const Component* owner;
    MessageId method;
    double due;
    float rate;  // < 0: once
    bool cancelled = false;
  };
  struct RoutineSlot {
    uint64_t id;
    Ref<Component> owner;
    const Component* ownerKey;
    Routine::Handle handle;
    bool stopped = false;
  };
  struct PendingDestroy {
    Ref<Object> target;
    double due;
  };

  void VisitComponents(const TypeInfo& type, bool includeInactive,
                       const std::function<bool(Component*)>& fn) const;
  // The entity at list position i if searches see it and it may have one of the types in `bits`.
  Entity* SearchableAt(std::size_t i, uint64_t bits, bool includeInactive) const;
  void VisitComponentsOfTypes(const TypeInfo* const* types, std::vector<Component*>* found, std::size_t count,
                              bool includeInactive) const;
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void TearDownEntity(Entity& e);  // disable + destroy steps, children first
  void TearDownComponent(Component* c);
  void FreeEntity(Entity* e);
  void MarkBuilt(Entity& root);  // a built tree may now wake
  const Entity* RunningEntityIn(Object* obj);
  class TreeScope;
  void AddToLists(Component* c);
  void RemoveFromLists(Component* c);
  void CompactLists();
  void RunList(int list, void (Component::*step)());
  bool ResumeSlot(RoutineSlot& slot, Routine::Wait phase);
  Entity* CloneTree(const Entity& src, Transform* parent, std::vector<std::pair<Object*, Object*>>& map);

  Engine& engine_;
  SceneInfo info_;
  std::vector<std::unique_ptr<Entity>> entities_;
  std::vector<uint64_t> entityBits_;  // each entity's typeBits_, in step with entities_, for searches
  std::vector<Component*> lists_[4];
  bool listsDirty_ = false;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Component>> startsScratch_;
  std::vector<Invoke> invokes_;
  std::vector<RoutineSlot> routines_;
  uint64_t nextRoutineId_ = 1;
  std::vector<PendingDestroy> destroys_;
  std::vector<PendingDestroy> dueDestroys_;  // this frame's share of destroys_, kept between frames
  std::vector<Entity*> trees_;  // trees being woken, torn down or freed (TreeScope), kept between frames
  std::vector<std::pair<Object*, Object*>> clonePairs_;  // source and copy, in copying order
  std::vector<std::pair<Object*, Object*>> cloneMap_;    // the same sorted by source
};

}  // namespace gw
