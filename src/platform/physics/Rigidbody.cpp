/*
 * Carries a component's motion calls to the Bullet body that the world keeps for it in slot_. With
 * a slot, calls go through Live, which has the plain setting fields applied first and then hands
 * out the btRigidBody to read or push. Without one, velocities and centre of mass live in the
 * component's own fields and poses come from the transform. MovePosition and MoveRotation only
 * leave a target in the slot for a later step, and the pose getters answer with that target
 * meanwhile.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Entity.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

using namespace physics_detail;

GW_REGISTER(Rigidbody)

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Fields<&Rigidbody::mass, &Rigidbody::drag, &Rigidbody::angularDrag, &Rigidbody::useGravity,
      &Rigidbody::isKinematic, &Rigidbody::freezeRotation, &Rigidbody::constraints,
      &Rigidbody::sleepThreshold>();
}

// A slot still held here means no lifecycle step took the body out. Find, unlike Get, does not
// create a world while the engine is shutting down.
Rigidbody::~Rigidbody() {
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->ForgetBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveBody(*this);
}

namespace {
// The Bullet body with this component's current settings applied, or null out of the world.
btRigidBody* Live(const Rigidbody& rb) {
  BodySlot* s = rb.slot();
  if (!s) return nullptr;
  // Fields such as mass change without notice, so they are applied before each use, even from
  // const getters. The body pointer is read only afterwards.
  PhysicsWorld::Get().SyncBodySettings(const_cast<Rigidbody&>(rb));
  return s->body.get();
}
}  // namespace

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = Live(*this)) return ToVec(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (btRigidBody* b = Live(*this)) {
    // A kinematic body drops the value altogether; it is not kept for later.
    if (isKinematic) return;
    b->setLinearVelocity(ToBt(v));
    // Writing zero must not wake a sleeping body, so only a real velocity activates it.
    if (v != Vec3(0)) b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = Live(*this)) return ToVec(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (btRigidBody* b = Live(*this)) {
    if (isKinematic) return;
    b->setAngularVelocity(ToBt(w));
    if (w != Vec3(0)) b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  // Bullet wants the offset from the centre of mass in world axes and returns v + w × offset. Spin
  // (0, 2, 0) at offset (3, 0, 0) adds (0, 0, -6).
  if (btRigidBody* b = Live(*this))
    return ToVec(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
  return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  btRigidBody* b = Live(*this);
  if (isKinematic) return;
  if (!b) {
    // Out of the world only the instant modes can be kept: an impulse of 10 on 2 kg adds 5 m/s.
    // Force and Acceleration need a step to act over and are dropped. The floor on mass prevents
    // division by zero.
    if (mode == ForceMode::Impulse) velocity_ += force / std::max(mass, 1e-6f);
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    // Bullet divides by mass, so multiplying first cancels it: 3 m/s² on 1000 kg is applied as
    // 3000 N.
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(ToBt(force * mass)); break;
  }
  b->activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  btRigidBody* b = Live(*this);
  // Without a body there is no lever arm to use, so the push becomes a central one; AddForce also
  // turns kinematic bodies away.
  if (!b || isKinematic) return AddForce(force, mode);
  // The offset gives the push its torque, offset × force: 100 N up at 0.5 m along x turns the body
  // with 50 N·m about z.
  btVector3 rel = ToBt(worldPosition) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b->applyForce(ToBt(force * mass), rel); break;
    case ForceMode::Impulse: b->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(ToBt(force * mass), rel); break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  btRigidBody* b = Live(*this);
  if (isKinematic) return;
  if (!b) {
    // The other modes need the inertia or a step's duration, neither of which exists out of the
    // world.
    if (mode == ForceMode::VelocityChange) angularVelocity_ += torque;
    return;
  }
  // Bullet multiplies torques by the inverse inertia, so the mass-independent modes multiply by
  // the inertia first to cancel it.
  auto inertiaWorld = [&](Vec3 v) {
    // I·v in world axes, from the principal moments in the body's axes.
    const btMatrix3x3& r = b->getWorldTransform().getBasis();
    btVector3 local = r.transpose() * ToBt(v);
    btVector3 inv = b->getInvInertiaDiagLocal();
    // Dividing by the inverse moment multiplies by the moment: 3 with an inverse of 0.5 becomes 6,
    // which Bullet turns back into 3. An inverse of zero marks an axis that cannot spin and yields
    // 0 instead of a division by zero.
    btVector3 scaled(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                     inv.z() > 0 ? local.z() / inv.z() : 0);
    return r * scaled;
  };
  switch (mode) {
    case ForceMode::Force: b->applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration: b->applyTorque(inertiaWorld(torque)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange: b->applyTorqueImpulse(inertiaWorld(torque)); break;
  }
  b->activate(true);
}

Vec3 Rigidbody::centerOfMass() const {
  if (slot_) {
    PhysicsWorld::Get().SyncBodySettings(const_cast<Rigidbody&>(*this));
    return slot_->com;
  }
  return centerOfMass_;
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
  centerOfMass_ = local;
  centerOfMassSet_ = true;
  if (slot_) {
    // The flag must be up before the sync, so that the new centre is in force when this returns.
    slot_->shapeDirty = true;
    PhysicsWorld::Get().SyncBodySettings(*this);
  }
}

void Rigidbody::ResetCenterOfMass() {
  centerOfMassSet_ = false;
  if (slot_) {
    slot_->shapeDirty = true;
    PhysicsWorld::Get().SyncBodySettings(*this);
  }
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Live(*this)) return ToVec(b->getCenterOfMassPosition());
  // Only rotation and position are applied, not scale: centre (0, 0, 1) on an entity at (10, 0, 0)
  // turned 90° about y lies at (11, 0, 0).
  return transform().position() + transform().rotation() * centerOfMass_;
}

Vec3 Rigidbody::inertiaTensor() const {
  if (slot_) {
    PhysicsWorld::Get().SyncBodySettings(const_cast<Rigidbody&>(*this));
    return slot_->inertia;
  }
  return Vec3(0);
}

Vec3 Rigidbody::position() const {
  // A waiting target wins over the simulated pose, so reading right after MovePosition returns
  // what was set.
  if (slot_ && slot_->hasMovePosition) return slot_->movePosition;
  if (btRigidBody* b = Live(*this)) {
    const btTransform& t = b->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated local centre is taken off to get the
    // entity's origin. With the body at (0, 1.5, 0), unrotated, and com (0, 0.5, 0), the entity is
    // at (0, 1, 0).
    return ToVec(t.getOrigin()) - ToQuat(t.getRotation()) * slot_->com;
  }
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (slot_ && slot_->hasMoveRotation) return slot_->moveRotation;
  if (btRigidBody* b = Live(*this)) return glm::normalize(ToQuat(b->getWorldTransform().getRotation()));
  return transform().rotation();
}

void Rigidbody::MovePosition(Vec3 p) {
  if (!slot_) return transform().SetPosition(p);
  // A second call before the step replaces the first. Position and rotation have separate flags,
  // so either can be moved alone.
  slot_->movePosition = p;
  slot_->hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quat q) {
  if (!slot_) return transform().SetRotation(q);
  slot_->moveRotation = glm::normalize(q);
  slot_->hasMoveRotation = true;
}

void Rigidbody::Sleep() {
  if (btRigidBody* b = Live(*this)) {
    if (isKinematic || sleepThreshold <= 0) return;  // a body that never sleeps ignores this
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->forceActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Live(*this)) {
    if (b->getActivationState() != DISABLE_DEACTIVATION) b->activate(true);
  }
}

bool Rigidbody::IsSleeping() const {
  // A body that is merely waiting to be put to sleep still counts as awake.
  if (btRigidBody* b = Live(*this)) return b->getActivationState() == ISLAND_SLEEPING;
  return false;
}

}  // namespace gw
