#pragma once
// A unit of behaviour and data on an entity. Override the lifecycle steps you need; the engine
// only visits types that override a per-frame step.
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace gw {

class Entity;
class Transform;
class Scene;
class Collider;
struct Collision;
struct PointerEventData;

template <class T>
struct TypeMaker;

// Declares the type's registry entry. Put GW_COMPONENT(Name, Base) first in the class body and
// GW_REGISTER(Name) in its source file; give the class `static void Reflect(TypeBuilder<Name>&)`
// to register fields and operations.
#define GW_COMPONENT(T, Base)                                       \
 public:                                                            \
  using Super = Base;                                               \
  static ::gw::TypeInfo& StaticType();                              \
  ::gw::TypeInfo& GetType() const override { return StaticType(); } \
                                                                    \
 private:                                                           \
  friend struct ::gw::TypeMaker<T>;                                 \
                                                                    \
 public:

#define GW_REGISTER(T)                                                   \
  ::gw::TypeInfo& T::StaticType() {                                      \
    static ::gw::TypeInfo& info = ::gw::TypeMaker<T>::Make(#T);         \
    return info;                                                         \
  }

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  static TypeInfo& StaticType();
  virtual TypeInfo& GetType() const { return StaticType(); }

  Entity& entity() const { return *entity_; }
  Transform& transform() const;
  Scene& scene() const;

  // Behaviours can be switched off; a disabled component gets no per-frame steps.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Named operations on this component's entity.
  void SendMessage(std::string_view name, MessageArg arg = {},
                   SendMessageOptions opt = SendMessageOptions::RequireReceiver) const;

  // Deferred calls of this component's operations, on scaled time.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  // Timed routines owned by this component.
  RoutineId StartRoutine(Routine routine);
  RoutineId StartRoutine(std::string_view method);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Lifecycle steps, in the order of the frame.
  virtual void Awake() {}        // creation, once, when the entity is first active
  virtual void OnEnable() {}     // each time it becomes enabled and active
  virtual void Start() {}        // before its first frame
  virtual void FixedUpdate() {}  // each physics step
  virtual void Update() {}       // each frame
  virtual void LateUpdate() {}   // after all per-frame steps
  virtual void OnDisable() {}
  virtual void OnDestroy() {}    // only if Awake ran
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnWillRenderObject() {}  // before a camera draws this entity's renderer
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}

 private:
  friend class Entity;
  friend class Scene;
  Entity* entity_ = nullptr;
  const TypeInfo* type_ = nullptr;  // GetType() without the virtual call, for message dispatch
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable ran and no OnDisable since
  bool startQueued_ = false;
  int32_t listSlot_[4] = {-1, -1, -1, -1};
};

// ---- type registration ------------------------------------------------------------------

template <class T>
struct TypeMaker {
  static TypeInfo& Make(const char* name) {
    auto* t = new TypeInfo();  // lives for the whole process, like the type itself
    t->name = name;
    t->base = &T::Super::StaticType();
    for (const auto& m : t->base->methods) t->AddMethod(m);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t->create = []() -> Component* { return new T(); };
    t->callbacks = t->base->callbacks;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) t->callbacks |= kCallUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
      t->callbacks |= kCallFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
      t->callbacks |= kCallLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnWillRenderObject), void (Component::*)()>)
      t->callbacks |= kCallWillRender;
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
      TypeBuilder<T> b(*t);
      T::Reflect(b);
    }
    TypeRegistry::Register(*t);
    return *t;
  }
};

// Touch each type once so that the registry knows it by name.
template <class... T>
void RegisterTypes() {
  (T::StaticType(), ...);
}

}  // namespace gw
