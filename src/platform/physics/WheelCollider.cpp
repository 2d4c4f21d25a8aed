/*
 * Enters a wheel into the physics world and gives callers the state the simulation left on it.
 * Enabling adds the wheel and disabling removes it; in between, WheelSolver reads the tuning
 * fields and torques and writes spin, travel, grounding and hit back once per step it runs. The
 * getters convert or copy those values, so between steps they return the last step's result.
 */
#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

GW_REGISTER(WheelCollider)

void JointSpring::Reflect(RecordInfo<JointSpring>& r) {
  r.Fields<&JointSpring::spring, &JointSpring::damper, &JointSpring::targetPosition>();
}

void WheelFrictionCurve::Reflect(RecordInfo<WheelFrictionCurve>& r) {
  r.Fields<&WheelFrictionCurve::extremumSlip, &WheelFrictionCurve::extremumValue,
      &WheelFrictionCurve::asymptoteSlip, &WheelFrictionCurve::asymptoteValue,
      &WheelFrictionCurve::stiffness>();
}

void WheelCollider::Reflect(TypeBuilder<WheelCollider>& t) {
  t.Fields<&WheelCollider::center, &WheelCollider::radius, &WheelCollider::mass,
      &WheelCollider::wheelDampingRate, &WheelCollider::suspensionDistance,
      &WheelCollider::suspensionSpring, &WheelCollider::forwardFriction,
      &WheelCollider::sidewaysFriction, &WheelCollider::motorTorque, &WheelCollider::brakeTorque,
      &WheelCollider::steerAngle>();
}

WheelCollider::~WheelCollider() {
  if (slot_)
    if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveWheel(*this);
}

void WheelCollider::OnEnable() { PhysicsWorld::Get().AddWheel(*this); }

void WheelCollider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::Find()) w->RemoveWheel(*this);
  // Spin speed and angle are kept, but a stale hit_ must not be reported while disabled.
  grounded_ = false;
}

// For example, 10 rad/s gives about 95.5 rpm.
float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * math::kPi); }

bool WheelCollider::isGrounded() const { return grounded_; }

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (slot_ && slot_->body) return slot_->body->rb;
  return nullptr;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Quat rot = t.rotation();
  Vec3 down = rot * Vec3(0, -1, 0);
  // With no body nothing updates travel_, so the wheel is posed hanging at full extension.
  float travel = slot_ && slot_->body ? travel_ : suspensionDistance;
  position = t.TransformPoint(center) + down * travel;
  // Right to left: spin about the axle, then steer about local up, then the entity's rotation, so
  // the axle turns with the steering.
  rotation = rot * math::AngleAxis(steerAngle, math::kUp) *
             glm::angleAxis(spinAngle_, Vec3(1, 0, 0));
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  substepThreshold_ = speedThreshold;
  // At least one, since the step is divided by this count: (5, 0, 12) stores 1 and 12.
  substepsBelow_ = std::max(1, stepsBelow);
  substepsAbove_ = std::max(1, stepsAbove);
  substepsSet_ = true;
  // The solver reads the body's copy, so the latest call on any of its wheels wins.
  if (slot_ && slot_->body) {
    slot_->body->substepThreshold = substepThreshold_;
    slot_->body->substepsBelow = substepsBelow_;
    slot_->body->substepsAbove = substepsAbove_;
  }
}

}  // namespace gw
