#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(Joint)

void Joint::Reflect(TypeBuilder<Joint>& t) {
  t.Field("type", &Joint::type)
      .Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .Field("connectedAnchor", &Joint::connectedAnchor)
      .Field("useLimits", &Joint::useLimits)
      .Field("minAngle", &Joint::minAngle)
      .Field("maxAngle", &Joint::maxAngle)
      .Field("enableCollision", &Joint::enableCollision);
}

Joint::~Joint() {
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
