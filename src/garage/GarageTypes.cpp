/*
 * Registers the garage's component types in a single call, which RegisterGameTypes makes together
 * with the other areas'.
 */
#include "garage/GarageTypes.h"

#include "garage/GarageScreen.h"
#include "garage/LanguageSwitch.h"
#include "garage/SceneButton.h"
#include "garage/TitleCard.h"
#include "garage/UpgradePanel.h"

namespace gw {
void RegisterGarageTypes() { RegisterTypes<UpgradePanel, SceneButton, TitleCard, LanguageSwitch, GarageScreen>(); }
}  // namespace gw
