/*
 * Passes a component's requests on to its entity or scene. Deferred calls and routines go to the
 * scene with this component as their owner, operation names travelling as a MessageId. The
 * accessors dereference entity_ unchecked, so a component must be attached before these calls.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace gw {

TypeInfo& Component::StaticType() {
  // Built by hand because TypeMaker needs a Super to copy from, and this is the root. The local
  // static is made on first use, so a derived type's Make finds it complete.
  static TypeInfo& info = [] () -> TypeInfo& {
    auto* t = new TypeInfo();
    t->name = "Component";
    TypeRegistry::Register(*t);
    return *t;
  }();
  return info;
}

Component::~Component() = default;

Transform& Component::transform() const { return entity_->transform(); }
Scene& Component::scene() const { return entity_->scene(); }

bool Component::isActiveAndEnabled() const { return enabled_ && entity_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  // Set before the scene is told, so that isActiveAndEnabled() already gives the new answer.
  enabled_ = on;
  entity_->scene().OnComponentEnabledChanged(this);
}

void Component::SendMessage(std::string_view name, MessageArg arg, SendMessageOptions opt) const {
  entity_->SendMessage(name, std::move(arg), opt);
}

void Component::Invoke(std::string_view method, float delay) {
  scene().AddInvoke(this, MessageId(method), delay, -1.0f);
}
void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
  scene().AddInvoke(this, MessageId(method), delay, rate);
}
void Component::CancelInvoke() { scene().CancelInvokes(this); }
void Component::CancelInvoke(std::string_view method) { scene().CancelInvokes(this, MessageId(method)); }
bool Component::IsInvoking(std::string_view method) const { return scene().HasInvoke(this, MessageId(method)); }

RoutineId Component::StartRoutine(Routine routine) { return scene().StartRoutine(this, std::move(routine)); }

RoutineId Component::StartRoutine(std::string_view method) {
  const MethodInfo* m = GetType().FindMethod(MessageId(method));
  // An unknown name and an operation that is no routine end alike: logged, with a default id
  // returned.
  if (!m || !m->routine) {
    Log::Error("no timed routine \"" + std::string(method) + "\" on " + GetType().name, this);
    return {};
  }
  return StartRoutine(m->routine(this));
}

void Component::StopRoutine(RoutineId id) { scene().StopRoutine(id); }
void Component::StopAllRoutines() { scene().StopRoutines(this); }

}  // namespace gw
