#pragma once
// A node of the scene: name, tag, layer, active and static flags, one Transform and components.
// The scene owns entities; entities own their components.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace gw {

class Scene;

class Entity final : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  bool isStatic = false;  // static scenery (baked into navigation, checked by hazard zones)

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31, takes effect in physics at once

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  // True for template roots and their trees: never awake, only cloned.
  bool isTemplate() const { return isTemplate_; }
  bool persistent() const { return persistent_; }  // survives scene loads

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    if (!MayHave<T>()) return nullptr;
    for (auto& c : components_)
      if (auto* t = Cast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T, class A>
  void GetComponents(std::vector<T*, A>& out) const {
    if (!MayHave<T>()) return;
    for (auto& c : components_)
      if (auto* t = Cast<T>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* c : transform_->children())
      if (auto* t = c->entity().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T, class A>
  void GetComponentsInChildren(std::vector<T*, A>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* c : transform_->children()) c->entity().GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Entity* e = this; e; e = e->transform_->parent() ? &e->transform_->parent()->entity() : nullptr)
      if (auto* t = e->GetComponent<T>()) return t;
    return nullptr;
  }
  const CacheVector<std::unique_ptr<Component>>& components() const { return components_; }
  static constexpr std::size_t kComponentRoom = 8;        // components an entity has room for from the start
  static constexpr std::size_t kComponentsAddedRoom = 2;  // a clone's room beyond its source's

  // Delivered at once to every component with an operation of that name (enabled or not);
  // nothing is delivered to an inactive entity.
  void SendMessage(std::string_view name, MessageArg arg = {},
                   SendMessageOptions opt = SendMessageOptions::RequireReceiver) const;
  void SendMessage(MessageId id, const MessageArg& arg = {},
                   SendMessageOptions opt = SendMessageOptions::RequireReceiver) const;
  // Also every descendant, active ones only.
  void BroadcastMessage(std::string_view name, MessageArg arg = {},
                        SendMessageOptions opt = SendMessageOptions::DontRequireReceiver) const;

  // True while one of its message handlers runs (an immediate destroy is refused then).
  bool handlerRunning() const { return runningHandlers_ > 0; }

  // Appends this entity and all its descendants, parents before children, children in order.
  void AppendTree(std::vector<Entity*>& out) const;

  // False when no component of type T was ever added (see typeBits_).
  template <class T>
  bool MayHave() const {
    if constexpr (std::is_same_v<T, Component>)
      return true;
    else
      return (typeBits_ & TypeBit(T::StaticType())) != 0;
  }

  // False when no component ever added has one of these per-frame steps (see callbackBits_).
  bool MayCall(uint32_t callbacks) const { return (callbackBits_ & callbacks) != 0; }

  template <class T>
  static T* Cast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
      return c;
    } else if constexpr (std::is_final_v<T>) {
      return &c->GetType() == &T::StaticType() ? static_cast<T*>(c) : nullptr;
    } else {
      return c->GetType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
    }
  }

  ~Entity() override;

 private:
  friend class Scene;
  friend class Transform;
  Entity(Scene& scene, std::string name);
  void RefreshActiveInHierarchy();  // after SetActive or a parent change
  // Calls the operation on every component that has it; true if any had it.
  bool DeliverMessage(MessageId id, const MessageArg& arg) const;

  Scene* scene_;
  Transform* transform_ = nullptr;
  CacheVector<std::unique_ptr<Component>> components_;  // made and dropped with every clone in play
  // TypeBits of every component ever added (bits stay when one goes: a stale bit only costs a look).
  uint64_t typeBits_ = 0;
  // The per-frame steps (kCall* bits) of every component ever added, kept the same way: the
  // visibility pass asks it before looking for before-draw steps among a renderer's components.
  uint32_t callbackBits_ = 0;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool persistent_ = false;  // survives scene loads
  bool alive_ = true;        // false once torn down (components' OnDestroy ran)
  bool building_ = false;    // being built by a load or clone: no creation steps yet
  // Message handlers of this entity on the stack. While it is above zero the entity is not
  // freed under the delivery loop: an immediate destroy of it waits for the end of the frame.
  mutable int runningHandlers_ = 0;
};

// ---- inline pieces that need the full Entity ---------------------------------------------

template <class T>
T* Component::GetComponent() const {
  return entity_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return entity_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return entity_->GetComponentInParent<T>();
}

template <class T>
void FieldTraits<Ref<T>>::Read(Ref<T>& v, const DataNode& n, LoadContext& ctx) {
  if (n.isNull()) {
    v = nullptr;
    return;
  }
  auto assign = [&v, n](Entity* e) {
    if constexpr (std::is_same_v<T, Entity>) {
      v = e;
    } else {
      T* c = e->GetComponent<T>();
      if (!c) n.Fail("entity \"" + e->name + "\" has no " + T::StaticType().name);
      v = c;
    }
  };
  if (n.isObject() && n.Has("template")) {
    std::string name = n.Get("template").AsString();
    assign(ctx.FindTemplate(n, name));
    return;
  }
  ctx.DeferEntity(n, assign);
}

}  // namespace gw
