/*
 * Registers EnemyDummy in one place for the tests sharing the header.
 */
#include "CombatRig.h"

namespace gw {
GW_REGISTER(EnemyDummy)
}
