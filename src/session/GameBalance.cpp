/*
 * Registers the balance component, names its fields and those of its nested records for
 * reflection, and maps a car number to that car's record. CarUpgrades finds the live component,
 * takes the car's start values through this lookup and multiplies them by the upgrade tables.
 */
#include "session/GameBalance.h"

namespace gw {

GW_REGISTER(GameBalance)

void WeaponBalance::Reflect(RecordInfo<WeaponBalance>& r) {
  r.Fields<&WeaponBalance::weaponType, &WeaponBalance::weaponDamage,
      &WeaponBalance::weaponStartBullets>();
}
void CarBalance::Reflect(RecordInfo<CarBalance>& r) {
  r.Fields<&CarBalance::startHealth, &CarBalance::startCollisionDamage,
      &CarBalance::startCarSpeed>();
}
void SpikesUpgrade::Reflect(RecordInfo<SpikesUpgrade>& r) { r.Fields<&SpikesUpgrade::collisionDamage>(); }
void BumperUpgrade::Reflect(RecordInfo<BumperUpgrade>& r) { r.Fields<&BumperUpgrade::armor>(); }
void ArmorUpgrade::Reflect(RecordInfo<ArmorUpgrade>& r) { r.Fields<&ArmorUpgrade::armor>(); }
void EngineUpgrade::Reflect(RecordInfo<EngineUpgrade>& r) { r.Fields<&EngineUpgrade::speed>(); }

void GameBalance::Reflect(TypeBuilder<GameBalance>& t) {
  t.Fields<&GameBalance::weaponBalanceCarabin, &GameBalance::weaponBalanceFiregun,
      &GameBalance::weaponBalanceMachinegun, &GameBalance::weaponBalanceRocketLauncher,
      &GameBalance::weaponBalanceShotgun, &GameBalance::wL1PlusAmmo, &GameBalance::wL2PlusDamage,
      &GameBalance::spikesUpgrade, &GameBalance::bumperUpgrade, &GameBalance::armorUpgrade,
      &GameBalance::engineUpgrade, &GameBalance::car1, &GameBalance::car2, &GameBalance::car3,
      &GameBalance::car4>();
}

// Car numbers count from 0 while the fields count from 1, so number 2 gives car3. The pointer
// leads into this component and is valid only as long as it lives. CarUpgrades::MyStart brings the
// number into 0 to 3 first, because it dereferences the result untested.
CarBalance* GameBalance::GetCarBalance(int a) {
  switch (a) {
    case 0: return &car1;
    case 1: return &car2;
    case 2: return &car3;
    case 3: return &car4;
    default: return nullptr;
  }
}

}  // namespace gw
