#pragma once
// The wheel colliders of one body, run once per physics step before Bullet's own tick.
// Private to the physics module.
//
// Each wheel casts once per step and keeps the ground plane it found. The chassis state is
// copied out and integrated here in small sub-steps (gravity, suspension, tyre impulses, wheel
// spin); the net change of velocity is handed to the Bullet body at the end. Tyre impulses are
// clamped so that they bring the wheel's slip to zero at most, never past it: that is what keeps
// a car at rest still and lets braked wheels lock without jitter, however many sub-steps run.
//
// Within a sub-step, every stage but the tyre passes works out four wheels at once, one in each
// lane of a vector (WheelLanes); the suspension's impulses are summed across the lanes and
// pushed into the chassis once. The tyre passes stay one wheel after the other: each wheel's
// impulse changes the chassis the next one reads. The wheels' state between sub-steps (spin,
// travel, the hit) lives in the lanes too, and goes back to the components once a step.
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

// Three floats and a spare lane: one SSE register on x86-64, so the chassis algebra of the
// sub-steps runs on whole vectors instead of one component after another.
using F4 = float __attribute__((vector_size(16)));
// A lane mask of F4 comparisons: all bits set where true.
using I4 = int __attribute__((vector_size(16)));
// Four vectors side by side, one wheel in each lane (structure of arrays): the per-wheel algebra
// of the integrate and prepare stages then runs on four wheels at once.
struct Lanes3 {
  F4 x{}, y{}, z{};
};
// A tyre's friction curve (WheelFrictionCurve), four wheels side by side.
// Worked out once a step: the extremum slip and the easing span inverted, the values with the
// stiffness taken in, and which parts of the curve it has.
struct CurveLanes {
  F4 extremumSlip{}, asymptoteSlip{}, invExtremumSlip{}, invSpan{};
  F4 extremumValue{}, asymptoteValue{}, easeRise{};  // × stiffness; easeRise: asymptote − extremum
  I4 rises{}, eases{};
};

class WheelSolver {
 public:
  static constexpr int kMaxWheels = 16;  // wheels of one body the solver holds

  // One physics step of `body`'s wheels; `mask` is the layers the wheels stand on.
  void Run(BodySlot& body, btDiscreteDynamicsWorld& world, uint32_t mask, float dt);

 private:
  // The chassis as the wheels see it during the sub-steps. Vectors are world-space.
  struct Chassis {
    F4 x{}, v{}, w{};
    Quat q{1, 0, 0, 0};          // at the start of the step
    F4 orientation{0, 0, 0, 1};  // q as (x, y, z, w), turned sub-step by sub-step
    std::array<F4, 3> rotation{};  // columns of q's matrix at the start of the step
    float invMass = 0;
    F4 linearFactor{1, 1, 1, 0};
    std::array<F4, 3> invInertia{};  // columns
    // Square roots of the inverse mass and inertia: invMass · linearFactor = linearRoot²
    // lane by lane, and invInertia = inertiaRoot · inertiaRootᵀ (columns). The tyre passes
    // work in the velocity space they scale, where one vector a direction both measures the
    // contact speed and takes the impulse.
    F4 linearRoot{};
    std::array<F4, 3> inertiaRoot{};
    // The matrices again, each entry in all four lanes (column by column), for the stages
    // that work on four wheels at once: the rotation turned once a sub-step, the inverse
    // inertia's root (transposed) once a step.
    std::array<F4, 9> rotationLanes{}, inertiaRootTLanes{};
  };

  struct WheelRun {
    WheelCollider* wc = nullptr;
    WheelSlot* slot = nullptr;
    // In the chassis frame (centre of mass at the origin).
    F4 anchor{};
    F4 up{0, 1, 0, 0};
    F4 steeredForward{0, 0, 1, 0};  // rolling direction with this step's steer
    F4 steeredAxle{1, 0, 0, 0};     // and the axle
    float radius = 0, travelMax = 0, inertia = 1;
    // This step's torques and the suspension, as a sub-step applies them: the motor's change
    // of spin, the bearing's implicit damping divisor, the brake's impulse and change of spin.
    float spinDrive = 0, spinDamping = 1, brakeImpulse = 0, brakeStop = 0;
    float spring = 0, damper = 0, targetCompression = 0;  // N/m, N·s/m, m
    // The tyre's peak grip per unit of load, forward and sideways; the wheel's own inertia
    // seen at the road (r²/I) and its spin per unit impulse at the road (r/I).
    float peakGripX = 0, peakGripY = 0, rollingInvMass = 0, spinPerRoadImpulse = 0;
    // Ground found by this step's cast.
    bool hasGround = false;
    F4 point{}, normal{0, 1, 0, 0};
    F4 groundVelocity{};
    btRigidBody* groundBody = nullptr;  // simulated ground, pushed back
    ColliderSlot* groundCollider = nullptr;
    // What the tyres did to a ground that moves.
    F4 groundImpulse{};
    F4 groundImpulsePoint{};
  };

  // A tyre's row for the passes of a sub-step (the sub-step's other figures live in the lanes),
  // a power of two in size so that a row is found with one shift.
  struct alignas(256) TyreRow {
    // Along fwd and side, in the scaled velocity space of the chassis (Chassis::linearRoot,
    // inertiaRoot): how the chassis' change of velocity makes contact speed, and how a unit
    // tyre impulse changes it, linear and angular parts.
    F4 linearForward{}, linearSide{}, angularForward{}, angularSide{};
    // As pairs (forward, side, ·, ·), lanes 2 and 3 unused: the impulse that would bring the
    // contact from where the sub-step started to the speed it aims at (forward the wheel's
    // surface speed, sideways no sliding); the mass the tyre's impulse moves (forward the
    // wheel's own inertia at the road included, unless the brake holds it); the share of the
    // impulse so far that a pass keeps (forward less than all of it, since the road turned the
    // wheel by that impulse and moved the aim); the grip limits, N·s; the grip ellipse's axes
    // inverted (0: no ellipse). Then the impulses accumulated over the passes.
    F4 reach{}, mass{}, kept{}, limit{}, invPeak{};
    F4 negLimit{};  // −limit, so the passes clamp without negating
    F4 impulse{};
  };
  static_assert(sizeof(TyreRow) == 256, "a tyre row is padded to sixteen vectors");

  // Per step: copy the chassis out of Bullet and choose the sub-step. False: the body sleeps
  // and nobody drives it, so the step is skipped.
  bool LoadChassis(BodySlot& body, const btDiscreteDynamicsWorld& world, float dt);
  // Per step: each wheel's geometry and steer, and its suspension cast, keeping the ground
  // plane it found.
  void CastWheels(BodySlot& body, btCollisionWorld& world, uint32_t mask);
  // Per sub-step: wheel spin from motor, bearing and brake; spring and damper loads pushed
  // into the chassis; gravity.
  void IntegrateSpinAndSuspension();
  // Per sub-step: a bottomed-out suspension stops the chassis instead of an ever stiffer spring.
  void HardStops();
  // Per sub-step: tyre frame, slips, grip limits and the chassis' response at each grounded
  // tyre.
  void PrepareTyres();
  // Per sub-step: the sequential-impulse passes over the tyres.
  void SolveTyres();
  // Per sub-step: a braked wheel that the road turned past zero stands; what each tyre did to
  // a ground that moves.
  void FinishTyres();
  // Per sub-step: move the chassis and turn the wheels.
  void Advance();
  // Per step: hand the chassis' change of velocity to Bullet, the wheel state to its
  // components, the reactions to the ground bodies.
  void StoreResults(BodySlot& body);

  // Four wheels of runs_ in the lanes: what the step fixes, then what a sub-step works out for
  // the stages after it. A lane past the last wheel has no ground and is never used.
  struct WheelLanes {
    Lanes3 anchor, up, steeredForward, steeredAxle;
    Lanes3 point, normal{{}, {1, 1, 1, 1}, {}}, groundVelocity;
    I4 hasGround{}, pushesGround{};  // pushesGround: the ground is a simulated body
    F4 radius{1, 1, 1, 1}, travelMax{}, inertia{1, 1, 1, 1};
    F4 spinDrive{}, invSpinDamping{1, 1, 1, 1}, brakeImpulse{}, brakeStop{};
    F4 spring{}, damper{}, targetCompression{};
    // The grip ellipse's axes per unit of load inverted (0: the tyre has no ellipse).
    F4 invPeakGripX{}, invPeakGripY{};
    F4 peakGripX{}, peakGripY{}, rollingInvMass{}, spinPerRoadImpulse{};
    CurveLanes forwardFriction, sidewaysFriction;
    // The wheel's state over the sub-steps: its spin, rad/s, and spin angle, rad.
    F4 omega{}, spin{};
    // Per sub-step.
    I4 grounded{}, locked{}, active{};
    F4 load{}, excess{}, length{}, travel{};
    F4 spinPerImpulse{};  // the wheel's change of spin per unit forward impulse
    Lanes3 contact, normalImpulse;
    // The hit a wheel reports: the tyre frame and slips of the last sub-step its tyre gripped.
    Lanes3 hitFwd{{}, {}, {1, 1, 1, 1}}, hitSide{{1, 1, 1, 1}, {}, {}};
    F4 slip{}, slipAngle{};
  };
  static constexpr int kLaneGroups = kMaxWheels / 4;
  static_assert(kMaxWheels % 4 == 0, "the lanes write whole groups of four rows");
  // Per step, at the end of CastWheels: the step's wheel data into the lanes.
  void FillLanes();

  std::array<WheelRun, kMaxWheels> runs_;
  std::array<TyreRow, kMaxWheels> tyres_;
  std::array<WheelLanes, kLaneGroups> lanes_;
  int count_ = 0;
  Chassis chassis_;
  F4 gravity_{};
  float restLoad_ = 0;   // each wheel's share of the weight, N
  float maxGripLoad_ = 0;  // the load grip is worked out from at most, N
  int substeps_ = 1;
  float h_ = 0;          // sub-step, s
  float dt_ = 0;         // step, s
  bool kinematic_ = false;
  bool driven_ = false;  // a wheel has a motor torque or still turns: keep the body awake
};

}  // namespace gw::physics_detail
