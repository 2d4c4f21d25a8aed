// Registers this folder's component types with the engine's type registry.
#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "combat/Weapon.h"

namespace gw {
void RegisterCombatTypes() { RegisterTypes<PlayerHealth, CarCollision, Weapon>(); }
}  // namespace gw
