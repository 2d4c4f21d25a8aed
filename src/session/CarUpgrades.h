#pragma once
// Fits the player car for a session from the selected car's stored upgrade levels and the
// balance tables: shows the fitted models and writes the start health, collision damage and
// engine power curve. Also builds, once, the mirrored second weapon mount.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class CarUpgrades : public Component {
  GW_COMPONENT(CarUpgrades, Component)

  // Models of the car's own tree, inactive until fitted; index = level (weapon number).
  std::vector<Ref<Entity>> armorList;
  std::vector<Ref<Entity>> bumperList;
  std::vector<Ref<Entity>> engineList;
  std::vector<Ref<Entity>> spikesList;
  bool upgradeAmunition = false;  // the mirrored weapon mount has been built
  std::vector<Ref<Entity>> weaponList;

  void MyStart();
  void UpgradeAmunition();

  static void Reflect(TypeBuilder<CarUpgrades>& t);
};

}  // namespace gw
