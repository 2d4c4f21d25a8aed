/*
 * Gathers the registration of the game's areas behind one call, which main passes to the
 * application as its registerTypes hook. Each area lists its own types, so a new component goes
 * into its area's function and a new area here.
 */
#include "game/GameTypes.h"

#include "session/SessionTypes.h"
#include "vehicle/VehicleTypes.h"
#include "camera/CameraTypes.h"
#include "combat/CombatTypes.h"
#include "enemies/EnemiesTypes.h"
#include "missions/MissionsTypes.h"
#include "garage/GarageTypes.h"
#include "audio/AudioTypes.h"
#include "ads/AdsTypes.h"
#include "pools/PoolsTypes.h"
#include "scenery/SceneryTypes.h"
#include "autopilot/AutopilotTypes.h"

namespace gw {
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
