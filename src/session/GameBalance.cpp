#include "session/GameBalance.h"

namespace gw {

GW_REGISTER(GameBalance)

void WeaponBalance::Reflect(RecordInfo<WeaponBalance>& r) {
  r.Field("weaponType", &WeaponBalance::weaponType)
      .Field("weaponDamage", &WeaponBalance::weaponDamage)
      .Field("weaponStartBullets", &WeaponBalance::weaponStartBullets);
}
void CarBalance::Reflect(RecordInfo<CarBalance>& r) {
  r.Field("startHealth", &CarBalance::startHealth)
      .Field("startCollisionDamage", &CarBalance::startCollisionDamage)
      .Field("startCarSpeed", &CarBalance::startCarSpeed);
}
void SpikesUpgrade::Reflect(RecordInfo<SpikesUpgrade>& r) { r.Field("collisionDamage", &SpikesUpgrade::collisionDamage); }
void BumperUpgrade::Reflect(RecordInfo<BumperUpgrade>& r) { r.Field("armor", &BumperUpgrade::armor); }
void ArmorUpgrade::Reflect(RecordInfo<ArmorUpgrade>& r) { r.Field("armor", &ArmorUpgrade::armor); }
void EngineUpgrade::Reflect(RecordInfo<EngineUpgrade>& r) { r.Field("speed", &EngineUpgrade::speed); }

void GameBalance::Reflect(TypeBuilder<GameBalance>& t) {
  t.Field("weaponBalanceCarabin", &GameBalance::weaponBalanceCarabin)
      .Field("weaponBalanceFiregun", &GameBalance::weaponBalanceFiregun)
      .Field("weaponBalanceMachinegun", &GameBalance::weaponBalanceMachinegun)
      .Field("weaponBalanceRocketLauncher", &GameBalance::weaponBalanceRocketLauncher)
      .Field("weaponBalanceShotgun", &GameBalance::weaponBalanceShotgun)
      .Field("wL1PlusAmmo", &GameBalance::wL1PlusAmmo)
      .Field("wL2PlusDamage", &GameBalance::wL2PlusDamage)
      .Field("spikesUpgrade", &GameBalance::spikesUpgrade)
      .Field("bumperUpgrade", &GameBalance::bumperUpgrade)
      .Field("armorUpgrade", &GameBalance::armorUpgrade)
      .Field("engineUpgrade", &GameBalance::engineUpgrade)
      .Field("car1", &GameBalance::car1)
      .Field("car2", &GameBalance::car2)
      .Field("car3", &GameBalance::car3)
      .Field("car4", &GameBalance::car4);
}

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
