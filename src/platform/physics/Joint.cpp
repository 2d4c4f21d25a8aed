/*
 * Adds the joint to the physics world when enabled and removes it when disabled or destroyed. The
 * ways out use Find() and accept a null world, while enabling goes through Get().
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(Joint)

void Joint::Reflect(TypeBuilder<Joint>& t) {
  t.Fields<&Joint::type, &Joint::connectedBody, &Joint::anchor, &Joint::axis,
      &Joint::autoConfigureConnectedAnchor, &Joint::connectedAnchor, &Joint::useLimits,
      &Joint::minAngle, &Joint::maxAngle, &Joint::enableCollision>();
}

Joint::~Joint() {
  // Destruction can come without a disable step, so a joint still holding a slot is removed here.
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

void Joint::OnEnable() { PhysicsWorld::Get().AddJoint(*this); }

void Joint::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

void Joint::OnDestroy() {
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveJoint(*this);
}

}  // namespace gw
