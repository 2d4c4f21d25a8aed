#include "platform/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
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

glm::mat3 ToMat(const btMatrix3x3& m) {
  // Bullet stores rows; glm takes columns.
  return glm::mat3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
}

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace

void PhysicsWorld::Impl::RunVehicles(float dt) {
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (b.wheels.empty() || !b.inWorld) continue;
    WheelSolver solver;
    solver.Run(b, world, owner.LayerCollisionMask(b.tag.layer), dt);
  }
}

void PhysicsWorld::Impl::AfterVehicles() {
  // Poses follow the chassis where Bullet left it, against the plane each wheel found.
  for (auto& bp : bodies) {
    BodySlot& b = *bp;
    if (b.wheels.empty() || !b.inWorld) continue;
    for (WheelCollider* w : b.wheels) {
      WheelSlot* slot = w->slot_;
      if (!slot || !slot->hasPlane || !w->grounded_) continue;
      const Transform& wt = w->transform();
      Vec3 a = wt.TransformPoint(w->center);
      Vec3 d = -(wt.rotation() * math::kUp);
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

  count_ = std::min(static_cast<int>(b.wheels.size()), kMaxWheels);
  dt_ = dt;

  Chassis& s = chassis_;
  const btTransform& pose = body.getWorldTransform();
  s.x = ToVec(pose.getOrigin());
  s.q = glm::normalize(ToQuat(pose.getRotation()));
  s.v = ToVec(body.getLinearVelocity());
  s.w = ToVec(body.getAngularVelocity());
  kinematic_ = b.isKinematic;
  if (!kinematic_) {
    s.invMass = 1.0f / std::max(rb.mass, 1e-6f);
    s.linearFactor = ToVec(body.getLinearFactor());
    glm::mat3 f(1.0f);
    Vec3 af = ToVec(body.getAngularFactor());
    f[0][0] = af.x;
    f[1][1] = af.y;
    f[2][2] = af.z;
    s.invInertia = f * ToMat(body.getInvInertiaTensorWorld()) * f;
  }
  gravity_ = (rb.useGravity && !kinematic_) ? ToVec(world.getGravity()) : Vec3(0);
  float weight = std::max(rb.mass, 1e-6f) * std::max(glm::length(ToVec(world.getGravity())), 1.0f);
  restLoad_ = weight / static_cast<float>(count_);

  // Fast cars may take fewer sub-steps than slow ones.
  float forwardSpeed = std::abs(glm::dot(s.v, s.q * math::kForward));
  substeps_ = forwardSpeed < b.substepThreshold ? b.substepsBelow : b.substepsAbove;
  substeps_ = std::max(1, substeps_);
  h_ = dt / static_cast<float>(substeps_);
  return true;
}

void WheelSolver::CastWheels(BodySlot& b, btCollisionWorld& world, uint32_t mask) {
  const Chassis& s = chassis_;
  Quat qinv = glm::conjugate(s.q);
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
    r.anchor = qinv * (a - s.x);
    r.up = wr * math::kUp;
    // The steer holds for the whole step: turn the wheel's axes once, in the chassis frame.
    Quat steer = math::AngleAxis(wc.steerAngle, r.up);
    r.steeredForward = steer * (wr * math::kForward);
    r.steeredAxle = steer * (wr * math::kRight);
    r.radius = std::max(wc.radius, 1e-3f);
    r.travelMax = std::max(wc.suspensionDistance, 0.0f);
    r.inertia = std::max(0.5f * wc.mass * r.radius * r.radius, 1e-4f);
    r.omega = wc.omega_;
    r.spin = wc.spinAngle_;
    r.travel = r.travelMax;

    // From the top of the travel down to the tyre at full extension.
    Vec3 down = -(s.q * r.up);
    btVector3 from = ToBt(a), to = ToBt(a + down * (r.travelMax + r.radius));
    RayCallback cb(from, to);
    cb.filter = filter;
    world.rayTest(from, to, cb);
    if (!cb.hit) continue;
    Vec3 n = glm::normalize(ToVec(cb.normal));
    if (glm::dot(n, -down) < kMaxGroundTilt) continue;
    r.hasGround = true;
    r.normal = n;
    r.point = ToVec(from.lerp(to, cb.m_closestHitFraction));
    r.groundCollider = cb.hit;
    if (const btRigidBody* gb = btRigidBody::upcast(cb.m_collisionObject)) {
      r.groundVelocity = ToVec(gb->getVelocityInLocalPoint(ToBt(r.point) - gb->getCenterOfMassPosition()));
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
    WheelCollider& wc = *r.wc;
    float brake = std::max(0.0f, wc.brakeTorque);
    // Motor, then bearing damping (implicit), then the brake, which can stop the wheel
    // but never turn it backwards.
    r.omega = (r.omega + h * wc.motorTorque / r.inertia) /
              (1.0f + h * std::max(0.0f, wc.wheelDampingRate) / r.inertia);
    r.locked = false;
    r.excess = 0;
    if (brake > 0) {
      float stop = h * brake / r.inertia;
      if (std::abs(r.omega) <= stop) {
        r.excess = (h * brake - std::abs(r.omega) * r.inertia) / r.radius;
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
    Vec3 d = -(s.q * r.up);
    Vec3 a = s.x + s.q * r.anchor;
    float dn = glm::dot(d, r.normal);
    if (dn > -1e-4f) continue;
    r.length = glm::dot(r.point - a, r.normal) / dn - r.radius;  // wheel centre below A
    if (r.length > r.travelMax) continue;
    r.grounded = true;
    r.travel = std::clamp(r.length, 0.0f, r.travelMax);
    r.contact = a + d * (r.length + r.radius);  // where the suspension axis meets the ground
    // Spring about the target; damper on the chassis point's own speed, so a jump in
    // what the cast found is not taken for motion.
    const JointSpring& sp = wc.suspensionSpring;
    float compression = r.travelMax - r.length;
    float compressionSpeed = glm::dot(d, s.PointVelocity(a) - r.groundVelocity);
    r.load = std::max(0.0f, sp.spring * (compression - sp.targetPosition * r.travelMax) +
                                sp.damper * compressionSpeed) /
             std::max(0.1f, -dn);
  }
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    if (!r.grounded) continue;
    r.normalImpulse = r.normal * (r.load * h);
    s.Apply(r.normalImpulse, r.contact);
  }
  s.v += gravity_ * h * s.linearFactor;
}

void WheelSolver::HardStops() {
  // Contact impulses act on the velocities the forces left: the hard stops first, so the
  // tyres then work on a chassis that no longer sinks.
  Chassis& s = chassis_;
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    if (!r.grounded || r.length >= 0) continue;
    Vec3 rp = r.contact - s.x;
    float vn = glm::dot(s.PointVelocity(r.contact) - r.groundVelocity, r.normal);
    float inv = s.InvMassAlong(rp, r.normal);
    if (vn < 0 && inv > 0) {
      Vec3 stop = r.normal * (-vn / inv);
      s.Apply(stop, r.contact);
      r.normalImpulse += stop;
    }
  }
}

void WheelSolver::PrepareTyres() {
  const Chassis& s = chassis_;
  const float h = h_;
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    r.tyreActive = false;
    if (!r.grounded) continue;
    WheelCollider& wc = *r.wc;
    // Tyre frame on the ground, steer included.
    Vec3 axle = s.q * r.steeredAxle;
    Vec3 side = axle - r.normal * glm::dot(r.normal, axle);
    float sideLen = glm::length(side);
    if (sideLen < 1e-5f) continue;
    r.side = side / sideLen;
    r.fwd = glm::cross(r.side, r.normal);
    if (glm::dot(r.fwd, s.q * r.steeredForward) < 0) r.fwd = -r.fwd;
    r.arm = r.contact - s.x;
    r.invMassForward = s.InvMassAlong(r.arm, r.fwd);
    r.invMassSide = s.InvMassAlong(r.arm, r.side);
    r.rollingInvMass = r.radius * r.radius / r.inertia + r.invMassForward;

    Vec3 vc = s.PointVelocity(r.contact) - r.groundVelocity;
    float vx = glm::dot(r.fwd, vc);
    float vy = glm::dot(r.side, vc);
    float surface = r.omega * r.radius;
    r.slip = (surface - vx) / std::max({std::abs(vx), std::abs(surface), kSlipEpsilon});
    r.slipAngle = std::atan2(vy, std::abs(vx));
    float gripLoad = std::min(r.load, kLoadLimit * restLoad_) * h;
    const WheelFrictionCurve& ff = wc.forwardFriction;
    const WheelFrictionCurve& sf = wc.sidewaysFriction;
    r.peakX = gripLoad * std::max(0.0f, ff.extremumValue * ff.stiffness);
    r.peakY = gripLoad * std::max(0.0f, sf.extremumValue * sf.stiffness);
    bool atRest = glm::length(vc) < kSlipEpsilon;  // static grip: the curves' peaks
    r.maxX = atRest ? r.peakX : gripLoad * ff.Evaluate(r.slip);
    r.maxY = atRest ? r.peakY : gripLoad * sf.Evaluate(r.slipAngle);
    if (r.locked) r.maxX = std::min(r.maxX, r.excess);
    r.jx = r.jy = 0;
    r.omegaStart = r.omega;
    r.tyreActive = true;
  }
}

void WheelSolver::SolveTyres() {
  // A few passes over the wheels one after another. Each wheel's impulse is accumulated and
  // clamped over the passes of a sub-step, so the wheels settle together instead of leaving
  // the last one's correction to disturb the first.
  Chassis& s = chassis_;
  for (int pass = 0; pass < kTyrePasses; ++pass) {
    for (int i = 0; i < count_; ++i) {
      WheelRun& r = runs_[static_cast<std::size_t>(i)];
      if (!r.tyreActive) continue;
      Vec3 vc = s.v + glm::cross(s.w, r.arm) - r.groundVelocity;
      float vx = glm::dot(r.fwd, vc);
      float vy = glm::dot(r.side, vc);
      float invX = r.invMassForward;
      float invY = r.invMassSide;
      float jx, jy;
      if (r.locked) {
        jx = r.jx + (invX > 0 ? -vx / invX : -Sign(vx) * r.maxX);
      } else {
        // The impulse that makes wheel and ground surface speeds equal, and no more.
        jx = r.jx + (r.omega * r.radius - vx) / r.rollingInvMass;
      }
      jy = r.jy + (invY > 0 ? -vy / invY : -Sign(vy) * r.maxY);
      jx = std::clamp(jx, -r.maxX, r.maxX);
      jy = std::clamp(jy, -r.maxY, r.maxY);
      if (r.peakX > 0 && r.peakY > 0) {
        float e = (jx / r.peakX) * (jx / r.peakX) + (jy / r.peakY) * (jy / r.peakY);
        if (e > 1) {  // friction ellipse: both directions share the grip
          float k = 1.0f / std::sqrt(e);
          jx *= k;
          jy *= k;
        }
      }
      float dx = jx - r.jx, dy = jy - r.jy;
      r.jx = jx;
      r.jy = jy;
      if (!r.locked) r.omega -= dx * r.radius / r.inertia;
      Vec3 impulse = r.fwd * dx + r.side * dy;
      s.v += impulse * s.invMass * s.linearFactor;
      s.w += s.invInertia * glm::cross(r.arm, impulse);
    }
  }
}

void WheelSolver::FinishTyres() {
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    if (!r.grounded) continue;
    // A braked wheel the road turned past zero stands instead.
    if (r.tyreActive && r.wc->brakeTorque > 0 && r.omegaStart != 0 && Sign(r.omega) != Sign(r.omegaStart))
      r.omega = 0;
    Vec3 tyre = r.fwd * r.jx + r.side * r.jy;
    if (r.groundBody) {
      r.groundImpulse -= r.normalImpulse + tyre;
      r.groundImpulsePoint = r.contact;
    }
    r.hit.point = r.contact;
    r.hit.normal = r.normal;
    r.hit.forwardDir = r.fwd;
    r.hit.sidewaysDir = r.side;
    r.hit.force = r.load;
    r.hit.forwardSlip = r.slip;
    r.hit.sidewaysSlip = r.slipAngle;
    r.hit.collider = r.groundCollider ? r.groundCollider->collider : nullptr;
  }
}

void WheelSolver::Advance() {
  Chassis& s = chassis_;
  const float h = h_;
  s.x += s.v * h;
  Quat spinQ(0, s.w.x, s.w.y, s.w.z);
  s.q = glm::normalize(s.q + spinQ * s.q * (0.5f * h));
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
    body.setLinearVelocity(ToBt(s.v - gravity_ * dt_ * s.linearFactor));
    body.setAngularVelocity(ToBt(s.w));
  }
  for (int i = 0; i < count_; ++i) {
    WheelRun& r = runs_[static_cast<std::size_t>(i)];
    WheelCollider& wc = *r.wc;
    wc.omega_ = r.omega;
    // The spin angle only poses the wheel: wrapped once a step, not once a sub-step.
    wc.spinAngle_ = std::remainder(r.spin, kTwoPi);
    wc.travel_ = r.travel;
    wc.grounded_ = r.grounded;
    wc.hit_ = r.hit;
    if (r.slot) {
      r.slot->hasPlane = r.hasGround;
      r.slot->planePoint = r.point;
      r.slot->planeNormal = r.normal;
    }
    if (r.groundBody && r.groundImpulse != Vec3(0)) {
      r.groundBody->applyImpulse(ToBt(r.groundImpulse),
                                 ToBt(r.groundImpulsePoint) - r.groundBody->getCenterOfMassPosition());
      r.groundBody->activate(true);
    }
  }
  if (driven_) body.activate(true);
}

}  // namespace physics_detail
}  // namespace gw
