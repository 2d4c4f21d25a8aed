#pragma once
// Registers the physics component types (Rigidbody, the colliders, WheelCollider, Joint) and
// the scene's "physics" settings block:
//   "physics": { "gravity": [0, -9.81, 0],
//                "ignoreLayerCollisions": [[8, 15], [2, 2]],      // pairs that never touch
//                "collisionMatrix": [4294967295, ...] }            // or 32 rows of bit masks
// Row i of collisionMatrix has bit j set when layers i and j collide; a scene without the block
// gets the defaults (every pair collides, gravity 9.81 down).
namespace gw {

void RegisterPlatformPhysicsTypes();

}  // namespace gw
