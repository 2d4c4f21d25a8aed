#pragma once
// A simulated body. Every collider on this entity and below it (down to the next Rigidbody)
// is part of it; adding or removing a Rigidbody at run time rebuilds those colliders around
// it (without one they are static again). Settings are plain fields: change them at any time,
// the world applies them before it next uses the body.
//
// Units: kilograms, metres, seconds, radians per second for angular velocity, newtons and
// newton-metres for forces and torques. Vectors are world-space unless the name says local.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
}

// How AddForce / AddTorque interpret their vector.
enum class ForceMode {
  Force,           // newtons, acting over the next physics step
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
  Acceleration,    // metres per second², over the next physics step, whatever the mass
};

// Bit flags for Rigidbody::constraints (world axes).
struct RigidbodyConstraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 1 << 1;
  static constexpr int FreezePositionY = 1 << 2;
  static constexpr int FreezePositionZ = 1 << 3;
  static constexpr int FreezeRotationX = 1 << 4;
  static constexpr int FreezeRotationY = 1 << 5;
  static constexpr int FreezeRotationZ = 1 << 6;
  static constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
  static constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
  static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

class Rigidbody final : public Component {
  GW_COMPONENT(Rigidbody, Component)

  float mass = 1.0f;            // kg, > 0
  float drag = 0.0f;            // linear: v ← v / (1 + drag·dt) each step
  float angularDrag = 0.05f;    // the same for the spin
  bool useGravity = true;
  bool isKinematic = false;     // moved only by its transform / MovePosition; pushes others
  bool freezeRotation = false;  // no spin at all (same as constraints FreezeRotation)
  int constraints = RigidbodyConstraints::None;
  // Below this speed (m/s, and the same figure in rad/s) for 2 s the body sleeps; 0: never.
  float sleepThreshold = 0.15f;

  // Velocity of the centre of mass. Setting it wakes the body; kinematic bodies ignore it.
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  // Velocity of a world point moving with the body (spin included).
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  // Centre of mass in the entity's own frame. Until set it is the volume-weighted centre of
  // the body's solid colliders; setting it keeps the inertia those colliders give.
  Vec3 centerOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  // Principal moments of inertia about the centre of mass, kg·m² (local axes).
  Vec3 inertiaTensor() const;

  // Pose of the entity as the simulation has it.
  Vec3 position() const;
  Quat rotation() const;
  // Kinematic bodies glide there during the next step (dynamic bodies they push feel it);
  // dynamic bodies are put there at the next step.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Rigidbody() override;

  static void Reflect(TypeBuilder<Rigidbody>& t);

  physics_detail::BodySlot* slot() const { return slot_; }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::BodySlot;
  physics_detail::BodySlot* slot_ = nullptr;  // owned by the world while in it
  // Motion set while the body is out of the world (inactive entity), handed over when it
  // enters; leaving the world forgets the motion (a pooled enemy comes back at rest).
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  Vec3 centerOfMass_{0};
  bool centerOfMassSet_ = false;
};

}  // namespace gw
