/*
 * Registers the pool registry and the DespawnIn component as engine types.
 */
#include "pools/PoolsTypes.h"

#include "pools/DespawnIn.h"
#include "pools/PoolsManager.h"

namespace gw {
void RegisterPoolsTypes() { RegisterTypes<PoolsManager, DespawnIn>(); }
}  // namespace gw
