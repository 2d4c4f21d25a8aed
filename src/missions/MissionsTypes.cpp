/*
 * Hands the mission component types to the engine in one call, so the caller needs none of their
 * headers.
 */
#include "missions/MissionsTypes.h"

#include "missions/Gate.h"
#include "missions/MarkerPulse.h"
#include "missions/MissionManager.h"
#include "missions/MissionObjective.h"
#include "missions/MissionScreen.h"
#include "missions/StartPoint.h"

namespace gw {
void RegisterMissionsTypes() {
  RegisterTypes<MissionManager, StartPoint, Gate, MarkerPulse, MissionObjective, MissionScreen>();
}
}  // namespace gw
