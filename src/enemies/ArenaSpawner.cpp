#include "enemies/ArenaSpawner.h"

namespace gw {

GW_REGISTER(ArenaSpawner)

Static<int> ArenaSpawner::aiC{0};
Static<int> ArenaSpawner::boxC{0};

void ArenaSpawner::Reflect(TypeBuilder<ArenaSpawner>&) {}

}  // namespace gw
