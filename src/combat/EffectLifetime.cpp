/*
 * Schedules the destruction of its own entity, with the delay counted from Start, not from
 * creation.
 */
#include "combat/EffectLifetime.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"

namespace gw {

GW_REGISTER(EffectLifetime)

void EffectLifetime::Reflect(TypeBuilder<EffectLifetime>& t) { t.Fields<&EffectLifetime::lifetime>(); }

void EffectLifetime::Start() { Destroy(&entity(), lifetime); }

}  // namespace gw
