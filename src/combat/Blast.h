#pragma once
// What rockets and barrels share when they explode: who is in range, and the fall-off of the
// damage (max at the centre, min at `radius`, and still falling beyond it, negative past the
// point where it reaches 0).
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace gw {
class Collider;
namespace combat {

// Every collider touching the sphere, as handles: a barrel set off inside the loop over them
// runs its own blast at once and may end what the list holds.
std::vector<Ref<Collider>> CollidersInBlast(Vec3 centre, float radius);
// The same into `out` (cleared first), through `found`: lists the exploding thing keeps, so that
// a blast takes nothing from the heap once they have room. Each exploding thing has its own, as
// a chained blast runs inside the loop over the first one's list.
void CollidersInBlast(Vec3 centre, float radius, std::vector<Collider*>& found, std::vector<Ref<Collider>>& out);

// Distance from the blast's centre to the origin of the collider's entity.
float BlastDistance(const Collider& c, Vec3 centre);

// Before truncation, for the log line of a hit on the car.
inline float BlastValueExact(int max, int min, float distance, float radius) {
  return static_cast<float>(max) - distance * (static_cast<float>(max - min) / radius);
}
// Truncated toward zero, as the damage messages carry whole numbers.
inline int BlastValue(int max, int min, float distance, float radius) {
  return static_cast<int>(BlastValueExact(max, min, distance, radius));
}

}  // namespace combat
}  // namespace gw
