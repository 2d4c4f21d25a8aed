/*
 * Hands the combat components to RegisterTypes in a single call, so that a caller needs one
 * function instead of every component's header. The includes match the list type for type; a
 * component added to the list needs its header here too.
 */
#include "combat/CombatTypes.h"

#include "combat/AmmoDrop.h"
#include "combat/AmmoPickup.h"
#include "combat/BarrelSpinner.h"
#include "combat/BulletHoleDecal.h"
#include "combat/CarCollision.h"
#include "combat/DamageTrigger.h"
#include "combat/EffectLifetime.h"
#include "combat/ExplosiveBarrel.h"
#include "combat/HealthBar.h"
#include "combat/HealthDrop.h"
#include "combat/HealthPickup.h"
#include "combat/PlayerHealth.h"
#include "combat/Projectile.h"
#include "combat/TwinWeaponMount.h"
#include "combat/WaterKillZone.h"
#include "combat/Weapon.h"
#include "combat/WeaponEffects.h"

namespace gw {
void RegisterCombatTypes() {
  RegisterTypes<PlayerHealth, CarCollision, DamageTrigger, WaterKillZone, Weapon, WeaponEffects, BarrelSpinner,
                TwinWeaponMount, BulletHoleDecal, Projectile, ExplosiveBarrel, AmmoPickup, HealthPickup, AmmoDrop,
                HealthDrop, HealthBar, EffectLifetime>();
}
}  // namespace gw
