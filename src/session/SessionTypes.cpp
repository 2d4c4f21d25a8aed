/*
 * Registers the nine session types in a single RegisterTypes call. A new session type has to be
 * added to this list to be registered along with the others.
 */
#include "session/SessionTypes.h"

#include "session/CarUpgrades.h"
#include "session/GameBalance.h"
#include "session/GameManager.h"
#include "session/GuiManager.h"
#include "session/LanguageIdHolder.h"
#include "session/LevelStats.h"
#include "session/Localisation.h"
#include "session/LocalisationText.h"
#include "session/SettingsScreen.h"

namespace gw {
void RegisterSessionTypes() {
  RegisterTypes<GameBalance, CarUpgrades, GameManager, GuiManager, LevelStats, LocalisationText, Localisation,
                LanguageIdHolder, SettingsScreen>();
}
}  // namespace gw
