/*
 * Reads the car's ramming damage, with 0 for null.
 */
#include "enemies/AILife.h"

namespace gw::ailife {

int CollisionDamage(CarCollision* car) { return car ? car->GetCollisionDamage() : 0; }

}  // namespace gw::ailife
