#pragma once
// One wheel of a vehicle: a suspension along the local down axis, a tyre with forward and
// sideways friction curves, and a spinning wheel whose speed is integrated from the motor
// torque, the brake torque and the road's reaction, so wheels can spin up and lock.
//
// Place it on an entity at or below the car's Rigidbody. The top of the suspension travel is
// `center` in that entity's frame; the wheel centre hangs up to `suspensionDistance` below it
// along the entity's down axis, and the tyre touches the ground `radius` further down. The
// wheel itself is not a collider: it pushes the body through its tyre and spring only.
//
// Units: metres, kilograms, newton-metres, degrees for the steer angle, revolutions per minute.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class Collider;
class Rigidbody;
namespace physics_detail {
struct WheelSlot;
class WheelSolver;
}

struct JointSpring {
  float spring = 50000.0f;       // N/m
  float damper = 4000.0f;        // N·s/m
  float targetPosition = 0.4f;   // where the spring has no force: 0 = fully extended, 1 = fully compressed
  static void Reflect(RecordInfo<JointSpring>& r);
};

// Grip against slip: rises from 0 to the extremum, then eases to the asymptote and stays.
// Values are friction coefficients (× the wheel's load). Forward slip is the slip ratio
// (wheel surface speed − ground speed) / the larger of the two; sideways slip is the slip angle
// in radians.
struct WheelFrictionCurve {
  float extremumSlip = 0.1f;
  float extremumValue = 1.1f;
  float asymptoteSlip = 0.5f;
  float asymptoteValue = 0.9f;
  float stiffness = 1.0f;  // multiplies the whole curve (0 = no grip)
  // The curve at |slip|. Inline: the wheel solver reads it twice per wheel and sub-step.
  float Evaluate(float slip) const;
  static void Reflect(RecordInfo<WheelFrictionCurve>& r);
};

inline float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::abs(slip);
  float value;
  if (extremumSlip > 0 && s <= extremumSlip) {
    // Rising part: u(2 − u) has a slope at zero slip, so a little slip already grips.
    float u = s / extremumSlip;
    value = extremumValue * u * (2.0f - u);
  } else if (asymptoteSlip > extremumSlip && s < asymptoteSlip) {
    float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    float smooth = u * u * (3.0f - 2.0f * u);
    value = extremumValue + (asymptoteValue - extremumValue) * smooth;
  } else {
    value = asymptoteValue;
  }
  return std::max(0.0f, value * stiffness);
}

// Where a wheel touches the ground (valid when GetGroundHit returned true).
struct WheelHit {
  Vec3 point{0};           // contact point, world
  Vec3 normal{0, 1, 0};    // ground normal
  Vec3 forwardDir{0, 0, 1};   // rolling direction on the ground
  Vec3 sidewaysDir{1, 0, 0};  // axle direction on the ground
  float force = 0;         // suspension force, N
  float forwardSlip = 0;   // slip ratio
  float sidewaysSlip = 0;  // slip angle, radians
  Collider* collider = nullptr;  // the ground; valid until the next physics step
};

class WheelCollider final : public Component {
  GW_COMPONENT(WheelCollider, Component)

  // ---- set in the scene ----
  Vec3 center{0};                 // top of the suspension travel, in the entity's frame
  float radius = 0.45f;           // m
  float mass = 20.0f;             // kg; the wheel's inertia is ½·mass·radius²
  float wheelDampingRate = 0.25f; // bearing damping, N·m per rad/s
  float suspensionDistance = 0.3f;  // m of travel
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction{0.1f, 1.05f, 0.4f, 0.85f, 1.0f};

  // ---- set by the driver each physics step ----
  float motorTorque = 0;  // N·m, signed: positive drives the car forward
  float brakeTorque = 0;  // N·m, ≥ 0
  float steerAngle = 0;   // degrees about the local up axis, positive to the right

  // ---- read back ----
  float rpm() const;          // wheel spin, revolutions per minute, signed
  bool isGrounded() const;
  // Wheel centre and rotation (suspension travel, steer and spin included).
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  bool GetGroundHit(WheelHit& hit) const;
  // The body this wheel pushes (nearest Rigidbody at or above its entity), null if none.
  Rigidbody* attachedRigidbody() const;

  // Sub-steps of the vehicle this wheel belongs to, per physics step: `stepsBelow` while the
  // car's forward speed is below `speedThreshold` (m/s), else `stepsAbove`. Applies to every
  // wheel of the body (the call on any wheel sets it for all). Default 5, 20, 20.
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

  void OnEnable() override;
  void OnDisable() override;
  ~WheelCollider() override;
  static void Reflect(TypeBuilder<WheelCollider>& t);

  physics_detail::WheelSlot* slot() const { return slot_; }

 private:
  friend class PhysicsWorld;
  friend class physics_detail::WheelSolver;
  physics_detail::WheelSlot* slot_ = nullptr;
  // Wheel state lives here so it survives the wheel leaving and re-entering the world.
  float omega_ = 0;       // rad/s
  float spinAngle_ = 0;   // rad, wrapped
  float travel_ = 0;      // current suspension extension L, m (0 = fully compressed)
  bool grounded_ = false;
  WheelHit hit_;
  float substepThreshold_ = 5.0f;
  int substepsBelow_ = 20;
  int substepsAbove_ = 20;
  bool substepsSet_ = false;
};

}  // namespace gw
