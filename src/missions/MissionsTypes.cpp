// Registers this folder's component types with the engine's type registry.
#include "missions/MissionManager.h"

namespace gw {
void RegisterMissionsTypes() { RegisterTypes<MissionManager>(); }
}  // namespace gw
