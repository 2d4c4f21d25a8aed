#pragma once
// A run may choose the gun the car carries: the weapon template fitted as model index 3 of the
// loadout's weaponList, the model the loadout always shows.
#include <string>
#include <vector>

namespace gw {
class Engine;
namespace combat {

// The weapon types by their names, as the command line takes them.
const std::vector<std::string>& WeaponChoices();

// Puts the template of weapon type `type` (one of WeaponChoices()) in the place of the loadout's
// weapon model 3 in the loaded scene. False (and nothing changed) when the scene has no car
// loadout with four weapon models.
bool FitWeapon(Engine& engine, const std::string& type);

}  // namespace combat
}  // namespace gw
