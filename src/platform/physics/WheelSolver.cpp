#include "platform/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace gw {

using namespace physics_detail;

namespace {

constexpr float kSlipEpsilon = 1e-3f;       // m/s: below this the contact counts as at rest
constexpr float kMaxGroundTilt = 0.173648f;  // cos 80°: steeper hits are walls, not ground
constexpr float kLoadLimit = 3.0f;           // tyre load used for grip, × the static load
constexpr float kTwoPi = 2.0f * math::kPi;
constexpr int kTyrePasses = 4;               // sequential-impulse passes over the wheels

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// ---- the vector algebra of the sub-steps, on F4 ----
F4 Load(Vec3 v) { return F4{v.x, v.y, v.z, 0}; }
F4 Load(const btVector3& v) { return F4{v.x(), v.y(), v.z(), 0}; }
Vec3 ToVec3(F4 v) { return Vec3(v[0], v[1], v[2]); }
btVector3 ToBt3(F4 v) { return btVector3(v[0], v[1], v[2]); }
F4 Splat(float s) { return F4{s, s, s, s}; }
F4 YZX(F4 v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); }
float Sum3(F4 t) { return t[0] + t[1] + t[2]; }
float Dot(F4 a, F4 b) { return Sum3(a * b); }
// Lanes 0 and 1: the lane sums of a and of b (lanes 2 and 3 are left undefined), for two dot
// products that go together. The spare lane is 0 in every vector of the solver, so it may join
// the sum.
F4 PairSum(F4 a, F4 b) {
  F4 s = __builtin_shufflevector(a, b, 0, 4, 1, 5) + __builtin_shufflevector(a, b, 2, 6, 3, 7);
  return s + __builtin_shufflevector(s, s, 2, 3, 0, 1);
}
void PairSum(F4 a, F4 b, float& sa, float& sb) {
  F4 t = PairSum(a, b);
  sa = t[0];
  sb = t[1];
}
// a × b = (a · b.yzx − a.yzx · b).yzx: three shuffles instead of four.
F4 Cross(F4 a, F4 b) { return YZX(a * YZX(b) - YZX(a) * b); }
F4 Mul(const std::array<F4, 3>& columns, F4 v) {
  return columns[0] * Splat(v[0]) + columns[1] * Splat(v[1]) + columns[2] * Splat(v[2]);
}
std::array<F4, 3> Columns(const glm::mat3& m) { return {Load(m[0]), Load(m[1]), Load(m[2])}; }
std::array<F4, 3> Columns(const btMatrix3x3& m) {
  // Bullet stores rows.
  return {F4{m[0][0], m[1][0], m[2][0], 0}, F4{m[0][1], m[1][1], m[2][1], 0}, F4{m[0][2], m[1][2], m[2][2], 0}};
}

F4 Min(F4 a, F4 b) { return a < b ? a : b; }
F4 Max(F4 a, F4 b) { return a > b ? a : b; }

// atan(t) for t in [0, 1], within 2e-8 rad (Abramowitz and Stegun 4.4.49): the slip angle
// without a library call in every sub-step.
float AtanUnit(float t) {
  float t2 = t * t;
  float p = -0.0040540580f;
  p = p * t2 + 0.0218612288f;
  p = p * t2 - 0.0559098861f;
  p = p * t2 + 0.0964200441f;
  p = p * t2 - 0.1390853351f;
  p = p * t2 + 0.1994653599f;
  p = p * t2 - 0.3332985605f;
  p = p * t2 + 0.9999993329f;
  return p * t;
}
// atan2(y, x) for x ≥ 0: the angle of (x, y) from the x axis, in [−π/2, π/2].
float SlipAngle(float y, float x) {
  float ay = std::abs(y);
  float big = std::max(ay, x);
  if (big <= 0) return 0;
  float a = ay > x ? 0.5f * math::kPi - AtanUnit(x / big) : AtanUnit(ay / big);
  return y < 0 ? -a : a;
}

}  // namespace

void PhysicsWorld::Impl::RunVehicles(float dt) {
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (b.wheels.empty() || !b.inWorld) continue;
    wheelSolver.Run(b, world, owner.LayerCollisionMask(b.tag.layer), dt);
  }
}

void PhysicsWorld::Impl::AfterVehicles() {
  // Poses follow the chassis where Bullet left it, against the plane each wheel found.
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (b.wheels.empty() || !b.inWorld) continue;
    const btTransform& pose = b.body->getWorldTransform();
    Quat q = glm::normalize(ToQuat(pose.getRotation()));
    Vec3 x = ToVec(pose.getOrigin());
    for (WheelCollider* w : b.wheels) {
      WheelSlot* slot = w->slot_;
      if (!slot || !slot->hasPlane || !w->grounded_) continue;
      Vec3 a = x + q * slot->anchor;
      Vec3 d = -(q * slot->up);
      float dn = glm::dot(d, slot->planeNormal);
      if (dn > -1e-4f) continue;
      float length = glm::dot(slot->planePoint - a, slot->planeNormal) / dn - std::max(w->radius, 1e-3f);
      w->travel_ = std::clamp(length, 0.0f, std::max(w->suspensionDistance, 0.0f));
    }
  }
}

namespace physics_detail {

void WheelSolver::Run(BodySlot& body, btDiscreteDynamicsWorld& world, uint32_t mask, float dt) {
  if (!LoadChassis(body, world, dt)) return;
  CastWheels(body, world, mask);
  for (int step = 0; step < substeps_; ++step) {
    IntegrateSpinAndSuspension();
    HardStops();
    PrepareTyres();
    SolveTyres();
    FinishTyres();
    Advance();
  }
  StoreResults(body);
}

bool WheelSolver::LoadChassis(BodySlot& b, const btDiscreteDynamicsWorld& world, float dt) {
  btRigidBody& body = *b.body;
  Rigidbody& rb = *b.rb;

  // A sleeping car stays asleep until someone drives it.
  driven_ = false;
  for (WheelCollider* w : b.wheels) driven_ |= w->motorTorque != 0 || std::abs(w->omega_) > 0.01f;
  if (!body.isActive()) {
    if (!driven_) return false;
    body.activate(true);
  }

  // The runs are a fixed array so that a step allocates nothing; a body with more wheels is a
  // broken scene. A release build keeps the car going on its first wheels and says so once.
  GW_ASSERT(b.wheels.size() <= static_cast<std::size_t>(kMaxWheels),
            "more wheels on one body than the wheel solver holds");
  if (b.wheels.size() > static_cast<std::size_t>(kMaxWheels) && !b.reportedExtraWheels) {
    b.reportedExtraWheels = true;
    Log::Error("wheel solver: " + std::to_string(b.wheels.size()) + " wheel colliders on one rigid body, it holds " +
                   std::to_string(kMaxWheels) + "; the wheels past that are ignored",
               &rb.entity());
  }
  count_ = std::min(static_cast<int>(b.wheels.size()), kMaxWheels);
  dt_ = dt;

  Chassis& s = chassis_;
  const btTransform& pose = body.getWorldTransform();
  s.x = Load(pose.getOrigin());
  s.q = glm::normalize(ToQuat(pose.getRotation()));
  s.rotation = Columns(glm::mat3_cast(s.q));
  s.v = Load(body.getLinearVelocity());
  s.w = Load(body.getAngularVelocity());
  kinematic_ = b.isKinematic;
  // A kinematic chassis takes no impulse: no inverse mass, no inverse inertia.
  s.invMass = 0;
  s.linearFactor = F4{1, 1, 1, 0};
  s.invInertia = {};
  if (!kinematic_) {
    s.invMass = 1.0f / std::max(rb.mass, 1e-6f);
    s.linearFactor = Load(body.getLinearFactor());
    // Frozen rotation axes: the inverse inertia with those rows and columns zeroed.
    F4 af = Load(body.getAngularFactor());
    s.invInertia = Columns(body.getInvInertiaTensorWorld());
    for (int c = 0; c < 3; ++c) s.invInertia[static_cast<std::size_t>(c)] *= af * Splat(af[c]);
  }
  gravity_ = (rb.useGravity && !kinematic_) ? Load(world.getGravity()) : F4{};
  float weight = std::max(rb.mass, 1e-6f) * std::max(world.getGravity().length(), 1.0f);
  restLoad_ = weight / static_cast<float>(count_);
  maxGripLoad_ = kLoadLimit * restLoad_;

  // Fast cars may take fewer sub-steps than slow ones.
  float forwardSpeed = std::abs(Dot(s.v, s.rotation[2]));
  substeps_ = forwardSpeed < b.substepThreshold ? b.substepsBelow : b.substepsAbove;
  substeps_ = std::max(1, substeps_);
  h_ = dt / static_cast<float>(substeps_);
  return true;
}

void WheelSolver::CastWheels(BodySlot& b, btCollisionWorld& world, uint32_t mask) {
  const Chassis& s = chassis_;
  Quat qinv = glm::conjugate(s.q);
  Vec3 x = ToVec3(s.x);
  QueryFilter filter;
  filter.mask = mask;
  filter.ignoreBody = &b;  // the chassis never holds itself up
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    WheelCollider& wc = *b.wheels[static_cast<std::size_t>(i)];
    r.wc = &wc;
    r.slot = wc.slot_;
    const Transform& wt = wc.transform();
    Vec3 a = wt.TransformPoint(wc.center);
    Quat wr = glm::normalize(qinv * wt.rotation());
    Vec3 up = wr * math::kUp;
    r.anchor = Load(qinv * (a - x));
    r.up = Load(up);
    // The steer holds for the whole step: turn the wheel's axes once, in the chassis frame.
    Quat steer = math::AngleAxis(wc.steerAngle, up);
    r.steeredForward = Load(steer * (wr * math::kForward));
    r.steeredAxle = Load(steer * (wr * math::kRight));
    r.radius = std::max(wc.radius, 1e-3f);
    r.travelMax = std::max(wc.suspensionDistance, 0.0f);
    r.inertia = std::max(0.5f * wc.mass * r.radius * r.radius, 1e-4f);
    float brake = std::max(0.0f, wc.brakeTorque);
    r.spinDrive = h_ * wc.motorTorque / r.inertia;
    r.spinDamping = 1.0f + h_ * std::max(0.0f, wc.wheelDampingRate) / r.inertia;
    r.brakeImpulse = h_ * brake;
    r.brakeStop = h_ * brake / r.inertia;
    r.spring = wc.suspensionSpring.spring;
    r.damper = wc.suspensionSpring.damper;
    r.targetCompression = wc.suspensionSpring.targetPosition * r.travelMax;
    r.peakGripX = std::max(0.0f, wc.forwardFriction.extremumValue * wc.forwardFriction.stiffness);
    r.peakGripY = std::max(0.0f, wc.sidewaysFriction.extremumValue * wc.sidewaysFriction.stiffness);
    r.rollingInvMass = r.radius * r.radius / r.inertia;
    r.spinPerRoadImpulse = r.radius / r.inertia;
    r.omega = wc.omega_;
    r.spin = wc.spinAngle_;
    r.travel = r.travelMax;
    // What the cast and the tyres leave for this step starts afresh.
    r.hasGround = false;
    r.point = F4{};
    r.normal = F4{0, 1, 0, 0};
    r.groundVelocity = F4{};
    r.groundBody = nullptr;
    r.groundCollider = nullptr;
    r.groundImpulse = F4{};
    r.fwd = F4{0, 0, 1, 0};
    r.side = F4{1, 0, 0, 0};
    r.slip = r.slipAngle = 0;
    if (r.slot) {
      r.slot->anchor = ToVec3(r.anchor);
      r.slot->up = up;
    }

    // From the top of the travel down to the tyre at full extension.
    Vec3 down = -(s.q * up);
    btVector3 from = ToBt(a), to = ToBt(a + down * (r.travelMax + r.radius));
    RayCallback cb(from, to);
    cb.filter = filter;
    RayTestExact(world, cb);
    if (!cb.hit) continue;
    Vec3 n = glm::normalize(ToVec(cb.normal));
    if (glm::dot(n, -down) < kMaxGroundTilt) continue;
    r.hasGround = true;
    r.normal = Load(n);
    btVector3 point = from.lerp(to, cb.m_closestHitFraction);
    r.point = Load(point);
    r.groundCollider = cb.hit;
    if (const btRigidBody* gb = btRigidBody::upcast(cb.m_collisionObject)) {
      r.groundVelocity = Load(gb->getVelocityInLocalPoint(point - gb->getCenterOfMassPosition()));
      if (!gb->isStaticOrKinematicObject()) r.groundBody = const_cast<btRigidBody*>(gb);
    }
  }
}

void WheelSolver::IntegrateSpinAndSuspension() {
  // Forces, from the state at the start of the sub-step.
  Chassis& s = chassis_;
  const float h = h_;
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    // Motor, then bearing damping (implicit), then the brake, which can stop the wheel
    // but never turn it backwards.
    r.omega = (r.omega + r.spinDrive) / r.spinDamping;
    r.locked = false;
    r.excess = 0;
    if (r.brakeImpulse > 0) {
      float stop = r.brakeStop;
      if (std::abs(r.omega) <= stop) {
        r.excess = (r.brakeImpulse - std::abs(r.omega) * r.inertia) / r.radius;
        r.omega = 0;
        r.locked = true;
      } else {
        r.omega -= Sign(r.omega) * stop;
      }
    }

    r.grounded = false;
    r.travel = r.travelMax;
    r.load = 0;
    if (!r.hasGround) continue;
    F4 d = -Mul(s.rotation, r.up);
    F4 arm = Mul(s.rotation, r.anchor);  // hard point from the centre of mass
    float dn = Dot(d, r.normal);
    if (dn > -1e-4f) continue;
    r.length = Dot(r.point - s.x - arm, r.normal) / dn - r.radius;  // wheel centre below A
    if (r.length > r.travelMax) continue;
    r.grounded = true;
    r.travel = std::clamp(r.length, 0.0f, r.travelMax);
    r.contact = s.x + arm + d * Splat(r.length + r.radius);  // where the suspension axis meets the ground
    // Spring about the target; damper on the chassis point's own speed, so a jump in
    // what the cast found is not taken for motion.
    float compression = r.travelMax - r.length;
    float compressionSpeed = Dot(d, s.v + Cross(s.w, arm) - r.groundVelocity);
    r.load = std::max(0.0f, r.spring * (compression - r.targetCompression) + r.damper * compressionSpeed) /
             std::max(0.1f, -dn);
  }
  F4 linear = Splat(s.invMass) * s.linearFactor;
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    if (!r.grounded) continue;
    r.normalImpulse = r.normal * Splat(r.load * h);
    s.v += r.normalImpulse * linear;
    s.w += Mul(s.invInertia, Cross(r.contact - s.x, r.normalImpulse));
  }
  s.v += gravity_ * Splat(h) * s.linearFactor;
}

void WheelSolver::HardStops() {
  // Contact impulses act on the velocities the forces left: the hard stops first, so the
  // tyres then work on a chassis that no longer sinks.
  Chassis& s = chassis_;
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    if (!r.grounded || r.length >= 0) continue;
    F4 arm = r.contact - s.x;
    float vn = Dot(s.v + Cross(s.w, arm) - r.groundVelocity, r.normal);
    F4 armNormal = Cross(arm, r.normal);
    F4 angular = Mul(s.invInertia, armNormal);
    float inv = s.invMass * Dot(r.normal * s.linearFactor, r.normal) + Dot(armNormal, angular);
    if (vn < 0 && inv > 0) {
      float j = -vn / inv;
      s.v += r.normal * Splat(j * s.invMass) * s.linearFactor;
      s.w += angular * Splat(j);
      r.normalImpulse += r.normal * Splat(j);
    }
  }
}

void WheelSolver::PrepareTyres() {
  const Chassis& s = chassis_;
  const float h = h_;
  F4 linear = Splat(s.invMass) * s.linearFactor;
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    r.tyreActive = false;
    r.impulse = F4{};  // a tyre that does not grip this sub-step pushes nothing
    if (!r.grounded) continue;
    WheelCollider& wc = *r.wc;
    // Tyre frame on the ground, steer included.
    F4 axle = Mul(s.rotation, r.steeredAxle);
    F4 side = axle - r.normal * Splat(Dot(r.normal, axle));
    float sideLen2 = Dot(side, side);
    if (sideLen2 < 1e-10f) continue;
    r.side = side / Splat(std::sqrt(sideLen2));
    r.fwd = Cross(r.side, r.normal);
    if (Dot(r.fwd, Mul(s.rotation, r.steeredForward)) < 0) r.fwd = -r.fwd;

    // The chassis' answer to a unit impulse along each direction at the contact.
    F4 arm = r.contact - s.x;
    r.armForward = Cross(arm, r.fwd);
    r.armSide = Cross(arm, r.side);
    r.linearForward = r.fwd * linear;
    r.linearSide = r.side * linear;
    r.angularForward = Mul(s.invInertia, r.armForward);
    r.angularSide = Mul(s.invInertia, r.armSide);
    float invMassForward, invMassSide;
    PairSum(r.linearForward * r.fwd + r.armForward * r.angularForward,
            r.linearSide * r.side + r.armSide * r.angularSide, invMassForward, invMassSide);
    float groundForward, groundSide;
    PairSum(r.fwd * r.groundVelocity, r.side * r.groundVelocity, groundForward, groundSide);
    r.groundSpeed = F4{groundForward, groundSide, 0, 0};

    F4 vc = s.v + Cross(s.w, arm) - r.groundVelocity;
    float vx, vy;
    PairSum(r.fwd * vc, r.side * vc, vx, vy);
    float surface = r.omega * r.radius;
    r.slip = (surface - vx) / std::max({std::abs(vx), std::abs(surface), kSlipEpsilon});
    r.slipAngle = SlipAngle(vy, std::abs(vx));
    float gripLoad = std::min(r.load, maxGripLoad_) * h;
    const WheelFrictionCurve& ff = wc.forwardFriction;
    const WheelFrictionCurve& sf = wc.sidewaysFriction;
    float peakX = gripLoad * r.peakGripX;
    float peakY = gripLoad * r.peakGripY;
    bool atRest = Dot(vc, vc) < kSlipEpsilon * kSlipEpsilon;  // static grip: the curves' peaks
    float maxX = atRest ? peakX : gripLoad * ff.Evaluate(r.slip);
    float maxY = atRest ? peakY : gripLoad * sf.Evaluate(r.slipAngle);
    if (r.locked) maxX = std::min(maxX, r.excess);
    r.limit = F4{maxX, maxY, 0, 0};
    // A chassis that impulses do not move (kinematic) gets an immense mass: the clamps then
    // give the full grip against the slide, as the curves allow.
    constexpr float kImmovable = 1e30f;
    float massForward;
    if (r.locked) {
      massForward = invMassForward > 0 ? 1.0f / invMassForward : kImmovable;
      r.surfaceFactor = 0;
      r.spinPerImpulse = 0;
    } else {
      massForward = 1.0f / (r.rollingInvMass + invMassForward);
      r.surfaceFactor = r.radius;
      r.spinPerImpulse = r.spinPerRoadImpulse;
    }
    r.mass = F4{massForward, invMassSide > 0 ? 1.0f / invMassSide : kImmovable, 0, 0};
    bool ellipse = peakX > 0 && peakY > 0;
    r.invPeak = ellipse ? F4{1.0f / peakX, 1.0f / peakY, 0, 0} : F4{};
    r.omegaStart = r.omega;
    r.tyreActive = true;
  }
}

void WheelSolver::SolveTyres() {
  // A few passes over the wheels one after another. Each wheel's impulse is accumulated and
  // clamped over the passes of a sub-step, so the wheels settle together instead of leaving
  // the last one's correction to disturb the first.
  Chassis& s = chassis_;
  F4 v = s.v, w = s.w;
  for (int pass = 0; pass < kTyrePasses; ++pass) {
    for (int i = 0; i < count_; ++i) {
      WheelRun& r = runs_[static_cast<std::size_t>(i)];
      if (!r.tyreActive) continue;
      // Contact speed along each direction: fwd · (v + w × arm) = fwd · v + (arm × fwd) · w.
      F4 speed = PairSum(r.fwd * v + r.armForward * w, r.side * v + r.armSide * w) - r.groundSpeed;
      // Forward: the impulse that makes wheel and ground surface speeds equal, and no more
      // (a locked wheel: that stops the slide). Sideways: the one that stops the slide.
      F4 target{r.omega * r.surfaceFactor, 0, 0, 0};
      F4 j = r.impulse + (target - speed) * r.mass;
      j = Min(Max(j, -r.limit), r.limit);
      F4 e = j * r.invPeak;
      e *= e;
      float ellipse = e[0] + e[1];
      if (ellipse > 1) j *= Splat(1.0f / std::sqrt(ellipse));  // both directions share the grip
      F4 d = j - r.impulse;
      r.impulse = j;
      float dx = d[0], dy = d[1];
      r.omega -= dx * r.spinPerImpulse;
      F4 sx = Splat(dx), sy = Splat(dy);
      v += r.linearForward * sx + r.linearSide * sy;
      w += r.angularForward * sx + r.angularSide * sy;
    }
  }
  s.v = v;
  s.w = w;
}

void WheelSolver::FinishTyres() {
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    if (!r.grounded) continue;
    // A braked wheel the road turned past zero stands instead.
    if (r.tyreActive && r.brakeImpulse > 0 && r.omegaStart != 0 && Sign(r.omega) != Sign(r.omegaStart))
      r.omega = 0;
    if (r.groundBody) {
      F4 tyre = r.fwd * Splat(r.impulse[0]) + r.side * Splat(r.impulse[1]);
      r.groundImpulse -= r.normalImpulse + tyre;
      r.groundImpulsePoint = r.contact;
    }
  }
}

void WheelSolver::Advance() {
  Chassis& s = chassis_;
  const float h = h_;
  s.x += s.v * Splat(h);
  Quat spinQ(0, s.w[0], s.w[1], s.w[2]);
  s.q = glm::normalize(s.q + spinQ * s.q * (0.5f * h));
  s.rotation = Columns(glm::mat3_cast(s.q));
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    r.spin += r.omega * h;
  }
}

void WheelSolver::StoreResults(BodySlot& b) {
  btRigidBody& body = *b.body;
  const Chassis& s = chassis_;
  if (!kinematic_) {
    // Bullet adds this step's gravity itself; hand over everything else.
    body.setLinearVelocity(ToBt3(s.v - gravity_ * Splat(dt_) * s.linearFactor));
    body.setAngularVelocity(ToBt3(s.w));
  }
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    WheelCollider& wc = *r.wc;
    wc.omega_ = r.omega;
    // The spin angle only poses the wheel: wrapped once a step, not once a sub-step.
    wc.spinAngle_ = std::remainder(r.spin, kTwoPi);
    wc.travel_ = r.travel;
    wc.grounded_ = r.grounded;
    if (r.grounded) {
      // The hit of the last sub-step.
      WheelHit& hit = wc.hit_;
      hit.point = ToVec3(r.contact);
      hit.normal = ToVec3(r.normal);
      hit.forwardDir = ToVec3(r.fwd);
      hit.sidewaysDir = ToVec3(r.side);
      hit.force = r.load;
      hit.forwardSlip = r.slip;
      hit.sidewaysSlip = r.slipAngle;
      hit.collider = r.groundCollider ? r.groundCollider->collider : nullptr;
    }
    if (r.slot) {
      r.slot->hasPlane = r.hasGround;
      r.slot->planePoint = ToVec3(r.point);
      r.slot->planeNormal = ToVec3(r.normal);
    }
    if (r.groundBody && (r.groundImpulse[0] != 0 || r.groundImpulse[1] != 0 || r.groundImpulse[2] != 0)) {
      r.groundBody->applyImpulse(ToBt3(r.groundImpulse),
                                 ToBt3(r.groundImpulsePoint) - r.groundBody->getCenterOfMassPosition());
      r.groundBody->activate(true);
    }
  }
  if (driven_) body.activate(true);
}

}  // namespace physics_detail
}  // namespace gw
