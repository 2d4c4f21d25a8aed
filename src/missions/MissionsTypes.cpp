#include "missions/MissionsTypes.h"

#include "missions/MissionManager.h"

namespace gw {
void RegisterMissionsTypes() { RegisterTypes<MissionManager>(); }
}  // namespace gw
