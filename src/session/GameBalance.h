#pragma once
// The game's balance numbers: each weapon type's damage and starting bullets, each car's start
// values, and the tables through which upgrade levels act on a car. Tables are indexed by level
// + 1: entry 0 applies with no upgrade fitted (level -1).
#include <vector>

#include "combat/WeaponType.h"
#include "platform/core/Component.h"

namespace gw {

struct WeaponBalance {
  WeaponType weaponType = WeaponType::machinegun;
  int weaponDamage = 1;
  int weaponStartBullets = 100;
  static void Reflect(RecordInfo<WeaponBalance>& r);
};

struct CarBalance {
  int startHealth = 100;
  float startCollisionDamage = 1.0f;
  float startCarSpeed = 10.0f;  // base of the engine power curve
  static void Reflect(RecordInfo<CarBalance>& r);
};

struct SpikesUpgrade {
  std::vector<float> collisionDamage{1.0f, 1.2f, 1.5f, 1.7f};
  static void Reflect(RecordInfo<SpikesUpgrade>& r);
};
struct BumperUpgrade {
  std::vector<float> armor{1.0f, 1.2f, 1.5f, 1.7f};
  static void Reflect(RecordInfo<BumperUpgrade>& r);
};
struct ArmorUpgrade {
  std::vector<float> armor{1.0f, 1.2f, 1.5f, 1.7f};
  static void Reflect(RecordInfo<ArmorUpgrade>& r);
};
struct EngineUpgrade {
  std::vector<float> speed{1.0f, 1.1f, 1.2f, 1.3f};
  static void Reflect(RecordInfo<EngineUpgrade>& r);
};

class GameBalance : public Component {
  GW_COMPONENT(GameBalance, Component)

  WeaponBalance weaponBalanceCarabin{WeaponType::carabin};
  WeaponBalance weaponBalanceFiregun{WeaponType::firegun};
  WeaponBalance weaponBalanceMachinegun{WeaponType::machinegun};
  WeaponBalance weaponBalanceRocketLauncher{WeaponType::rocketLauncher};
  WeaponBalance weaponBalanceShotgun{WeaponType::shotgun};
  float wL1PlusAmmo = 50.0f;
  float wL2PlusDamage = 50.0f;
  SpikesUpgrade spikesUpgrade;
  BumperUpgrade bumperUpgrade;
  ArmorUpgrade armorUpgrade;
  EngineUpgrade engineUpgrade;
  CarBalance car1;  // car number 0
  CarBalance car2;
  CarBalance car3;
  CarBalance car4;  // car number 3

  // car1..car4 for 0..3; null for any other number.
  CarBalance* GetCarBalance(int a);

  static void Reflect(TypeBuilder<GameBalance>& t);
};

}  // namespace gw
