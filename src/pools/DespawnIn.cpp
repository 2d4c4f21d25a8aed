#include "pools/DespawnIn.h"

#include "platform/core/Entity.h"
#include "pools/PoolsManager.h"

namespace gw {

GW_REGISTER(DespawnIn)

void DespawnIn::Reflect(TypeBuilder<DespawnIn>& t) {
  t.Fields<&DespawnIn::time>().Methods<&DespawnIn::OnSpawn, &DespawnIn::Destroy>();
}

// The routine registered as "Destroy", started without a name lookup at every spawn.
void DespawnIn::OnSpawn() { StartRoutine(Destroy()); }

Routine DespawnIn::Destroy() {
  co_await WaitSeconds{time};
  // The routine belongs to the entity: parked in Deactivate mode, it has already ended here.
  PoolsManager::Despawn(&entity());
}

}  // namespace gw
