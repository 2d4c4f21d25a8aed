#include "combat/WeaponChoice.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/data/Assets.h"
#include "session/CarUpgrades.h"
#include "session/GuiManager.h"

namespace gw::combat {

const std::vector<std::string>& WeaponChoices() {
  static const std::vector<std::string> names{"machinegun", "rocketLauncher", "firegun", "shotgun", "carabin"};
  return names;
}

namespace {
std::string TemplateOf(const std::string& type) {
  std::string name = "Weapon" + type;
  name[6] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[6])));
  return name;
}
}  // namespace

bool FitWeapon(Engine& engine, const std::string& type) {
  // Only a level with a session has the player's car to fit; the garage and the showroom show
  // cars with loadouts of their own and no screens for a gun to report its rounds to.
  if (!engine.scene().FindObjectOfType<GuiManager>(true)) return false;
  CarUpgrades* loadout = engine.scene().FindObjectOfType<CarUpgrades>(true);
  if (!loadout || loadout->weaponList.size() < 4) return false;
  Entity* old = loadout->weaponList[3].get();
  if (!old) return false;
  Entity* templ = engine.assets().FindTemplate(TemplateOf(type));
  Transform& slot = old->transform();
  // The model is still inactive: the loadout shows it when the session starts.
  Entity* fitted = engine.scene().Instantiate(*templ, slot.parent(), false);
  fitted->transform().SetLocalPosition(slot.localPosition());
  fitted->transform().SetLocalRotation(slot.localRotation());
  fitted->transform().SetLocalScale(slot.localScale());
  fitted->name = old->name;
  loadout->weaponList[3] = fitted;
  engine.scene().DestroyImmediate(old);
  return true;
}

}  // namespace gw::combat
