#include "combat/CombatTypes.h"

#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "combat/Weapon.h"

namespace gw {
void RegisterCombatTypes() { RegisterTypes<PlayerHealth, CarCollision, Weapon>(); }
}  // namespace gw
