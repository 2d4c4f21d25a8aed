#pragma once
// What a collision callback receives. Built by the physics world for the duration of one call:
// the pointers are valid inside the callback only, never keep them.
#include <vector>

#include "platform/core/Math.h"

namespace gw {

class Collider;
class Entity;
class Rigidbody;

// One point where two colliders touch.
struct ContactPoint {
  Vec3 point{0};               // world position, halfway between the two surfaces
  Vec3 normal{0, 1, 0};        // unit, pointing from the other collider towards this one
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;        // metres; negative while the surfaces overlap
};

// A contact between one of our colliders and another one, seen from our side.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Entity* entity = nullptr;        // the other collider's entity
  Rigidbody* rigidbody = nullptr;  // the body the other collider belongs to, null if static
  std::vector<ContactPoint> contacts;  // empty in exit callbacks
  // Velocity of our body relative to the other one's, both taken before the step that brought
  // them together (so it is the impact speed, not what is left after the bounce). Zero on exit.
  Vec3 relativeVelocity{0};
};

}  // namespace gw
