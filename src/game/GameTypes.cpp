#include "game/GameTypes.h"

namespace gw {
void RegisterSessionTypes();
void RegisterVehicleTypes();
void RegisterCameraTypes();
void RegisterCombatTypes();
void RegisterEnemiesTypes();
void RegisterMissionsTypes();
void RegisterGarageTypes();
void RegisterAudioTypes();
void RegisterAdsTypes();
void RegisterPoolsTypes();
void RegisterSceneryTypes();
void RegisterAutopilotTypes();

void RegisterGameTypes() {
  RegisterSessionTypes();
  RegisterVehicleTypes();
  RegisterCameraTypes();
  RegisterCombatTypes();
  RegisterEnemiesTypes();
  RegisterMissionsTypes();
  RegisterGarageTypes();
  RegisterAudioTypes();
  RegisterAdsTypes();
  RegisterPoolsTypes();
  RegisterSceneryTypes();
  RegisterAutopilotTypes();
}
}  // namespace gw
