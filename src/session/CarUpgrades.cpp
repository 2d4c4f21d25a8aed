#include "session/CarUpgrades.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "combat/Weapon.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "session/GameBalance.h"
#include "session/PlayerData.h"
#include "vehicle/VehicleController.h"

namespace gw {

GW_REGISTER(CarUpgrades)

void CarUpgrades::Reflect(TypeBuilder<CarUpgrades>& t) {
  t.Fields<&CarUpgrades::armorList, &CarUpgrades::bumperList, &CarUpgrades::engineList,
      &CarUpgrades::spikesList, &CarUpgrades::upgradeAmunition, &CarUpgrades::weaponList>()
      .Methods<&CarUpgrades::MyStart, &CarUpgrades::UpgradeAmunition>();
}

namespace {
bool Indexes(int level, std::size_t size) { return level >= 0 && static_cast<std::size_t>(level) < size; }

// A stored level that has no model or no table entry is fitted as absent (-1), with an error
// line naming it: reading past a list would be worse than a plain car.
int CheckedLevel(const CarUpgrades& self, const char* what, int level, std::size_t models, std::size_t table) {
  if (level == -1) return -1;
  if (Indexes(level, models) && Indexes(level + 1, table)) return level;
  Log::Error(std::string("CarUpgrades: ") + what + " level " + std::to_string(level) +
                 " has no model or balance entry; fitted as none",
             &self.entity());
  return -1;
}

void Show(const std::vector<Ref<Entity>>& list, int level) {
  if (level < 0) return;
  if (Entity* e = list[static_cast<std::size_t>(level)].get()) e->SetActive(true);
}

// Entry level + 1 of a table; a table without even entry 0 counts as factor 1.
float Factor(const CarUpgrades& self, const char* what, const std::vector<float>& table, int level) {
  if (Indexes(level + 1, table.size())) return table[static_cast<std::size_t>(level + 1)];
  Log::Error(std::string("CarUpgrades: ") + what + " table has no entry " + std::to_string(level + 1), &self.entity());
  return 1.0f;
}
}  // namespace

void CarUpgrades::MyStart() {
  // The components this fits: each the only live one of its type, the player car's.
  GameBalance* balance = FindObjectOfType<GameBalance>();
  PlayerHealth* playerHealth = FindObjectOfType<PlayerHealth>();
  CarCollision* carCollision = FindObjectOfType<CarCollision>();
  VehicleController* vehicle = FindObjectOfType<VehicleController>();
  if (!balance || !playerHealth || !carCollision || !vehicle) {
    Log::Error(std::string("CarUpgrades: no live ") +
                   (!balance ? "GameBalance" : !playerHealth ? "PlayerHealth" : !carCollision ? "CarCollision" : "VehicleController"),
               &entity());
    return;
  }

  // The selected car and its stored levels. A car number outside 0..3 is fitted as car 0. The
  // weapon entry of the levels is not read: the weapon model is fixed below.
  int car = PlayerData::PlayerCCar();
  if (car < 0 || car > 3) {
    Log::Error("CarUpgrades: selected car " + std::to_string(car) + " is not 0 to 3; fitted as car 0", &entity());
    car = 0;
  }
  CarInfo selected = PlayerData::GetSelectedCar(car);
  int engineLevel = CheckedLevel(*this, "engine", selected.cu[1], engineList.size(), SIZE_MAX);
  int armorLevel = CheckedLevel(*this, "armour", selected.cu[2], armorList.size(), balance->armorUpgrade.armor.size());
  int bumperLevel = CheckedLevel(*this, "bumper", selected.cu[3], bumperList.size(), balance->bumperUpgrade.armor.size());
  int spikesLevel =
      CheckedLevel(*this, "spikes", selected.cu[4], spikesList.size(), balance->spikesUpgrade.collisionDamage.size());

  const CarBalance& record = *balance->GetCarBalance(car);

  // Start from the record's values, so that a second call gives the same car as the first.
  playerHealth->health = static_cast<float>(record.startHealth);
  carCollision->collisionDamage = record.startCollisionDamage;

  // The fourth weapon model is always the one shown.
  if (weaponList.size() > 3) {
    if (Entity* w = weaponList[3].get()) w->SetActive(true);
  } else {
    Log::Error("CarUpgrades: weaponList holds " + std::to_string(weaponList.size()) + " entries, needs 4", &entity());
  }

  // The fitted models; level -1 shows none.
  Show(engineList, engineLevel);
  Show(armorList, armorLevel);
  Show(bumperList, bumperLevel);
  Show(spikesList, spikesLevel);

  // Health after armour, then after bumper. Truncated after each factor, not once at the end:
  // with both factors at 1.7 a start of 101 gives 171, then 290 (not 291).
  playerHealth->health = std::trunc(playerHealth->health * Factor(*this, "armour", balance->armorUpgrade.armor, armorLevel));
  playerHealth->health = std::trunc(Factor(*this, "bumper", balance->bumperUpgrade.armor, bumperLevel) * playerHealth->health);

  // Collision damage after spikes, kept fractional.
  carCollision->collisionDamage =
      carCollision->collisionDamage * Factor(*this, "spikes", balance->spikesUpgrade.collisionDamage, spikesLevel);

  // The power curve. Deliberately the fourth engine factor whatever the engine level: the level
  // only picks the model shown. Entry 0 keeps the value it had.
  float s = record.startCarSpeed * Factor(*this, "engine", balance->engineUpgrade.speed, 2);
  auto& power = vehicle->engine.powerArray;
  power[1] = s;
  for (std::size_t i = 2; i <= 6; ++i) power[i] = s + s;

  // Health takes its start value last, once every factor is in.
  playerHealth->MyStart();
}

void CarUpgrades::UpgradeAmunition() {
  if (upgradeAmunition) return;
  Weapon* weapon = FindObjectOfType<Weapon>();
  if (!weapon) {
    Log::Error("CarUpgrades: no live Weapon to mirror", &entity());
    return;
  }
  Transform& w = weapon->transform();
  Transform* mount = w.parent();
  Transform* base = mount ? mount->parent() : nullptr;
  if (!base) {
    Log::Error("CarUpgrades: the weapon needs a mount and a parent above it", &entity());
    return;
  }
  // Put the mount at its parent's origin without moving the gun in the world.
  w.SetParent(base, true);
  mount->SetLocalPosition(Vec3(0));
  mount->SetLocalRotation(math::Identity());
  mount->SetLocalScale(Vec3(1));
  w.SetParent(mount, true);
  // The copy, turned half round and flipped, mirrors the gun across the parent's x = 0 plane.
  Entity* clone = Instantiate(mount->entity(), mount->position(), mount->rotation(), base);
  clone->transform().SetLocalRotation(math::Euler(0, 0, 180));
  clone->transform().SetLocalScale(Vec3(1, -1, 1));
  upgradeAmunition = true;
}

}  // namespace gw
