#include "enemies/EnemiesTypes.h"

#include "enemies/ArenaSpawner.h"

namespace gw {
void RegisterEnemiesTypes() { RegisterTypes<ArenaSpawner>(); }
}  // namespace gw
