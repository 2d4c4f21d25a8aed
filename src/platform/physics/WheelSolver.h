#pragma once
// The wheel colliders of one body, run once per physics step before Bullet's own tick.
// Private to the physics module.
//
// Each wheel casts once per step and keeps the ground plane it found. The chassis state is
// copied out and integrated here in small sub-steps (gravity, suspension, tyre impulses, wheel
// spin), one wheel after the other within a sub-step; the net change of velocity is handed to
// the Bullet body at the end. Tyre impulses are clamped so that they bring the wheel's slip to
// zero at most, never past it: that is what keeps a car at rest still and lets braked wheels
// lock without jitter, however many sub-steps run.
//
// A step runs in named stages, in this order, over the state they share below:
//   per step      LoadChassis, CastWheels
//   per sub-step  IntegrateSpinAndSuspension, HardStops, PrepareTyres, SolveTyres,
//                 FinishTyres, Advance
//   per step      StoreResults
#include <array>
#include <cstdint>

#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/WheelCollider.h"

namespace gw::physics_detail {

class WheelSolver {
 public:
  static constexpr int kMaxWheels = 16;  // wheels of one body the solver holds

  // One physics step of `body`'s wheels; `mask` is the layers the wheels stand on.
  void Run(BodySlot& body, btDiscreteDynamicsWorld& world, uint32_t mask, float dt);

 private:
  // The chassis as the wheels see it during the sub-steps.
  struct Chassis {
    Vec3 x{0}, v{0}, w{0};
    Quat q{1, 0, 0, 0};
    float invMass = 0;
    Vec3 linearFactor{1};
    glm::mat3 invInertia{0.0f};

    Vec3 PointVelocity(Vec3 p) const { return v + glm::cross(w, p - x); }
    float InvMassAlong(Vec3 r, Vec3 u) const {
      Vec3 ru = glm::cross(r, u);
      return invMass * glm::dot(u * linearFactor, u) + glm::dot(ru, invInertia * ru);
    }
    void Apply(Vec3 impulse, Vec3 at) {
      v += impulse * invMass * linearFactor;
      w += invInertia * glm::cross(at - x, impulse);
    }
  };

  struct WheelRun {
    WheelCollider* wc = nullptr;
    WheelSlot* slot = nullptr;
    // In the chassis frame (centre of mass at the origin).
    Vec3 anchor{0};
    Vec3 up{0, 1, 0};
    Vec3 steeredForward{0, 0, 1};  // rolling direction with this step's steer
    Vec3 steeredAxle{1, 0, 0};     // and the axle
    float radius = 0, travelMax = 0, inertia = 1;
    // Ground found by this step's cast.
    bool hasGround = false;
    Vec3 point{0}, normal{0, 1, 0};
    Vec3 groundVelocity{0};
    btRigidBody* groundBody = nullptr;  // simulated ground, pushed back
    ColliderSlot* groundCollider = nullptr;
    // Per sub-step.
    bool locked = false;
    float excess = 0;  // brake impulse left once the wheel stands, N·s at the tyre
    float length = 0;  // wheel centre below the hard point
    float load = 0;    // suspension force, N
    Vec3 contact{0};
    Vec3 arm{0};  // contact relative to the chassis' centre of mass
    Vec3 normalImpulse{0};
    bool tyreActive = false;
    Vec3 fwd{0, 0, 1}, side{1, 0, 0};  // tyre frame on the ground
    float slip = 0, slipAngle = 0;
    float peakX = 0, peakY = 0, maxX = 0, maxY = 0;  // grip limits, N·s
    // Inverse masses the tyre sees along its two directions: the chassis' at the contact, and
    // forward also the wheel's own inertia at the road. They hold for the passes of a sub-step.
    float invMassSide = 0, invMassForward = 0, rollingInvMass = 0;
    float jx = 0, jy = 0;                            // accumulated tyre impulses
    float omegaStart = 0;
    // Results.
    float omega = 0, spin = 0, travel = 0;
    bool grounded = false;
    WheelHit hit;
    Vec3 groundImpulse{0};
    Vec3 groundImpulsePoint{0};
  };

  // Per step: copy the chassis out of Bullet and choose the sub-step. False: the body sleeps
  // and nobody drives it, so the step is skipped.
  bool LoadChassis(BodySlot& body, const btDiscreteDynamicsWorld& world, float dt);
  // Per step: each wheel's suspension cast, keeping the ground plane it found.
  void CastWheels(BodySlot& body, btCollisionWorld& world, uint32_t mask);
  // Per sub-step: wheel spin from motor, bearing and brake; spring and damper loads pushed
  // into the chassis; gravity.
  void IntegrateSpinAndSuspension();
  // Per sub-step: a bottomed-out suspension stops the chassis instead of an ever stiffer spring.
  void HardStops();
  // Per sub-step: tyre frame, slips and grip limits of each grounded wheel.
  void PrepareTyres();
  // Per sub-step: the sequential-impulse passes over the tyres.
  void SolveTyres();
  // Per sub-step: what each tyre did, for the wheel's hit and for a ground that moves.
  void FinishTyres();
  // Per sub-step: move the chassis and turn the wheels.
  void Advance();
  // Per step: hand the chassis' change of velocity to Bullet, the wheel state to its
  // components, the reactions to the ground bodies.
  void StoreResults(BodySlot& body);

  std::array<WheelRun, kMaxWheels> runs_;
  int count_ = 0;
  Chassis chassis_;
  Vec3 gravity_{0};
  float restLoad_ = 0;  // each wheel's share of the weight, N
  int substeps_ = 1;
  float h_ = 0;         // sub-step, s
  float dt_ = 0;        // step, s
  bool kinematic_ = false;
  bool driven_ = false;  // a wheel has a motor torque or still turns: keep the body awake
};

}  // namespace gw::physics_detail
