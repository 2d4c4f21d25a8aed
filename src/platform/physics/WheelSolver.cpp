#include "platform/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>
#include <string>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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
// a × b = (a · b.yzx − a.yzx · b).yzx: three shuffles instead of four.
F4 Cross(F4 a, F4 b) { return YZX(a * YZX(b) - YZX(a) * b); }
F4 Mul(const std::array<F4, 3>& columns, F4 v) {
  return columns[0] * Splat(v[0]) + columns[1] * Splat(v[1]) + columns[2] * Splat(v[2]);
}
// The columns of the transposed matrix: the rows of `columns`.
std::array<F4, 3> TransposeColumns(const std::array<F4, 3>& c) {
  return {F4{c[0][0], c[1][0], c[2][0], 0}, F4{c[0][1], c[1][1], c[2][1], 0}, F4{c[0][2], c[1][2], c[2][2], 0}};
}
std::array<F4, 3> Columns(const glm::mat3& m) { return {Load(m[0]), Load(m[1]), Load(m[2])}; }
std::array<F4, 3> Columns(const btMatrix3x3& m) {
  // Bullet stores rows.
  return {F4{m[0][0], m[1][0], m[2][0], 0}, F4{m[0][1], m[1][1], m[2][1], 0}, F4{m[0][2], m[1][2], m[2][2], 0}};
}

F4 Min(F4 a, F4 b) { return a < b ? a : b; }
F4 Max(F4 a, F4 b) { return a > b ? a : b; }

// ---- the same algebra on four wheels at once, one in each lane ----
// Each operation adds its terms in the order the single-wheel one above does, so a wheel's
// figures come out the same whichever way they were worked out.
[[gnu::always_inline]] inline Lanes3 Splat3(F4 v) { return {Splat(v[0]), Splat(v[1]), Splat(v[2])}; }
[[gnu::always_inline]] inline Lanes3 operator+(const Lanes3& a, const Lanes3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
[[gnu::always_inline]] inline Lanes3 operator-(const Lanes3& a, const Lanes3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
[[gnu::always_inline]] inline Lanes3 operator-(const Lanes3& a) { return {-a.x, -a.y, -a.z}; }
[[gnu::always_inline]] inline Lanes3 operator*(const Lanes3& a, F4 s) { return {a.x * s, a.y * s, a.z * s}; }
[[gnu::always_inline]] inline Lanes3 operator*(const Lanes3& a, const Lanes3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
[[gnu::always_inline]] inline Lanes3 operator/(const Lanes3& a, F4 s) { return {a.x / s, a.y / s, a.z / s}; }
[[gnu::always_inline]] inline Lanes3 Select(I4 m, const Lanes3& a, const Lanes3& b) { return {m ? a.x : b.x, m ? a.y : b.y, m ? a.z : b.z}; }
// As Sum3 adds: (x + y) + z; as PairSum adds: (x + z) + y.
[[gnu::always_inline]] inline F4 Sum3(const Lanes3& t) { return t.x + t.y + t.z; }
[[gnu::always_inline]] inline F4 PairSum(const Lanes3& t) { return t.x + t.z + t.y; }
[[gnu::always_inline]] inline F4 Dot(const Lanes3& a, const Lanes3& b) { return Sum3(a * b); }
[[gnu::always_inline]] inline Lanes3 Cross(const Lanes3& a, const Lanes3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// m: a matrix's entries in all lanes, column by column (SplatMatrix).
[[gnu::always_inline]] inline Lanes3 Mul(const std::array<F4, 9>& m, const Lanes3& v) {
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}
[[gnu::always_inline]] inline std::array<F4, 9> SplatMatrix(const glm::mat3& c) {
  return {Splat(c[0][0]), Splat(c[0][1]), Splat(c[0][2]), Splat(c[1][0]), Splat(c[1][1]),
          Splat(c[1][2]), Splat(c[2][0]), Splat(c[2][1]), Splat(c[2][2])};
}
[[gnu::always_inline]] inline std::array<F4, 9> SplatMatrix(const std::array<F4, 3>& c) {
  return {Splat(c[0][0]), Splat(c[0][1]), Splat(c[0][2]), Splat(c[1][0]), Splat(c[1][1]),
          Splat(c[1][2]), Splat(c[2][0]), Splat(c[2][1]), Splat(c[2][2])};
}
[[gnu::always_inline]] inline F4 Abs(F4 v) { return v < 0 ? -v : v; }
[[gnu::always_inline]] inline F4 Sqrt(F4 v) {
#if defined(__SSE__)
  return _mm_sqrt_ps(v);
#else
  return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
[[gnu::always_inline]] inline F4 Clamp(F4 v, F4 lo, F4 hi) { return v < lo ? lo : (hi < v ? hi : v); }
// The lanes back into one vector a wheel: out[k] = (x[k], y[k], z[k], 0).
[[gnu::always_inline]] inline void Transpose(const Lanes3& v, F4 out[4]) {
  F4 zero{};
  F4 xy01 = __builtin_shufflevector(v.x, v.y, 0, 4, 1, 5), xy23 = __builtin_shufflevector(v.x, v.y, 2, 6, 3, 7);
  F4 z01 = __builtin_shufflevector(v.z, zero, 0, 4, 1, 5), z23 = __builtin_shufflevector(v.z, zero, 2, 6, 3, 7);
  out[0] = __builtin_shufflevector(xy01, z01, 0, 1, 4, 5);
  out[1] = __builtin_shufflevector(xy01, z01, 2, 3, 6, 7);
  out[2] = __builtin_shufflevector(xy23, z23, 0, 1, 4, 5);
  out[3] = __builtin_shufflevector(xy23, z23, 2, 3, 6, 7);
}
// The same into `field` of four rows in a row.
template <class Row>
[[gnu::always_inline]] inline void Transpose(const Lanes3& v, Row* rows, F4 Row::*field) {
  F4 out[4];
  Transpose(v, out);
  for (int k = 0; k < 4; ++k) rows[k].*field = out[k];
}
// Lanes a and b as the pairs (a[k], b[k], ·, ·) the tyre passes read, into `field` of four rows.
// The passes use lanes 0 and 1 only: what the other two hold never reaches an impulse.
template <class Row>
[[gnu::always_inline]] inline void Pairs(F4 a, F4 b, Row* rows, F4 Row::*field) {
  F4 lo = __builtin_shufflevector(a, b, 0, 4, 1, 5), hi = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  rows[0].*field = lo;
  rows[1].*field = __builtin_shufflevector(lo, lo, 2, 3, 2, 3);
  rows[2].*field = hi;
  rows[3].*field = __builtin_shufflevector(hi, hi, 2, 3, 2, 3);
}
// 1 / v where v > 0, else `otherwise`.
[[gnu::always_inline]] inline F4 Reciprocal(F4 v, F4 otherwise) {
  const I4 positive = v > 0;
  return positive ? Splat(1) / (positive ? v : Splat(1)) : otherwise;
}
[[gnu::always_inline]] inline void SetLane(Lanes3& l, int k, F4 v) {
  l.x[k] = v[0];
  l.y[k] = v[1];
  l.z[k] = v[2];
}
[[gnu::always_inline]] inline F4 Lane(const Lanes3& l, int k) { return F4{l.x[k], l.y[k], l.z[k], 0}; }
// Bit k set where lane k of m is true.
[[gnu::always_inline]] inline int LaneBits(I4 m) {
#if defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(m));
#else
  return (m[0] ? 1 : 0) | (m[1] ? 2 : 0) | (m[2] ? 4 : 0) | (m[3] ? 8 : 0);
#endif
}
// The four lanes of each of x, y and z summed: (Σx, Σy, Σz, 0).
[[gnu::always_inline]] inline F4 LaneSums(const Lanes3& v) {
  F4 out[4];
  Transpose(v, out);
  return (out[0] + out[1]) + (out[2] + out[3]);
}
[[gnu::always_inline]] inline F4 Sign(F4 v) { return v > 0 ? Splat(1) : (v < 0 ? Splat(-1) : F4{}); }
// The pairs (a, b, ·, ·) of four rows back into lanes: a of each row, and b.
template <class Row>
[[gnu::always_inline]] inline void Unpair(const Row* rows, F4 Row::*field, F4& a, F4& b) {
  F4 lo = __builtin_shufflevector(rows[0].*field, rows[1].*field, 0, 4, 1, 5);
  F4 hi = __builtin_shufflevector(rows[2].*field, rows[3].*field, 0, 4, 1, 5);
  a = __builtin_shufflevector(lo, hi, 0, 1, 4, 5);
  b = __builtin_shufflevector(lo, hi, 2, 3, 6, 7);
}

void SetCurve(CurveLanes& c, int k, const WheelFrictionCurve& f) {
  c.extremumSlip[k] = f.extremumSlip;
  c.asymptoteSlip[k] = f.asymptoteSlip;
  c.rises[k] = f.extremumSlip > 0 ? -1 : 0;
  c.eases[k] = f.asymptoteSlip > f.extremumSlip ? -1 : 0;
  c.invExtremumSlip[k] = c.rises[k] ? 1.0f / f.extremumSlip : 1.0f;
  c.invSpan[k] = c.eases[k] ? 1.0f / (f.asymptoteSlip - f.extremumSlip) : 1.0f;
  c.extremumValue[k] = f.extremumValue * f.stiffness;
  c.asymptoteValue[k] = f.asymptoteValue * f.stiffness;
  c.easeRise[k] = (f.asymptoteValue - f.extremumValue) * f.stiffness;
}
// WheelFrictionCurve::Evaluate, four wheels at once: each part of the curve worked out in every
// lane, the one that holds chosen after.
F4 Evaluate(const CurveLanes& c, F4 slip) {
  const F4 s = Abs(slip);
  const I4 rising = c.rises & (s <= c.extremumSlip);
  const I4 easing = c.eases & (s < c.asymptoteSlip);
  const F4 u = s * c.invExtremumSlip;
  const F4 rise = c.extremumValue * u * (2.0f - u);
  const F4 e = (s - c.extremumSlip) * c.invSpan;
  const F4 smooth = e * e * (3.0f - 2.0f * e);
  const F4 ease = c.extremumValue + c.easeRise * smooth;
  const F4 value = rising ? rise : (easing ? ease : c.asymptoteValue);
  return 0 < value ? value : F4{};  // as std::max(0, value)
}

// atan(t) for t in [0, 1], within 2e-8 rad (Abramowitz and Stegun 4.4.49), four wheels at
// once: the slip angle without a library call in every sub-step.
F4 AtanUnit(F4 t) {
  F4 t2 = t * t;
  F4 p = Splat(-0.0040540580f);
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
F4 SlipAngle(F4 y, F4 x) {
  F4 ay = Abs(y);
  F4 big = Max(ay, x);
  I4 steep = ay > x;
  F4 safe = big > 0 ? big : Splat(1);
  F4 a = AtanUnit((steep ? x : ay) / safe);
  a = steep ? Splat(0.5f * math::kPi) - a : a;
  a = big > 0 ? a : F4{};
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
  s.orientation = F4{s.q.x, s.q.y, s.q.z, s.q.w};
  s.rotation = Columns(glm::mat3_cast(s.q));
  s.v = Load(body.getLinearVelocity());
  s.w = Load(body.getAngularVelocity());
  kinematic_ = b.isKinematic;
  // A kinematic chassis takes no impulse: no inverse mass, no inverse inertia.
  s.invMass = 0;
  s.linearFactor = F4{1, 1, 1, 0};
  s.invInertia = {};
  s.inertiaRoot = {};
  if (!kinematic_) {
    s.invMass = 1.0f / std::max(rb.mass, 1e-6f);
    s.linearFactor = Load(body.getLinearFactor());
    // Bullet's inverse inertia is R · diag(local) · Rᵀ for the body's basis R: its root is
    // R · diag(√local). Frozen rotation axes zero those rows of the root, so the inverse
    // inertia has those rows and columns zeroed.
    const F4 af = Load(body.getAngularFactor());
    const std::array<F4, 3> basis = Columns(pose.getBasis());
    const btVector3& local = body.getInvInertiaDiagLocal();
    for (std::size_t c = 0; c < 3; ++c)
      s.inertiaRoot[c] = af * basis[c] * Splat(std::sqrt(std::max(local[static_cast<int>(c)], 0.0f)));
  }
  s.linearRoot = Sqrt(Max(Splat(s.invMass) * s.linearFactor, F4{}));
  const std::array<F4, 3> rootT = TransposeColumns(s.inertiaRoot);
  for (std::size_t c = 0; c < 3; ++c) s.invInertia[c] = Mul(s.inertiaRoot, rootT[c]);
  s.rotationLanes = SplatMatrix(s.rotation);
  s.inertiaRootTLanes = SplatMatrix(rootT);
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
    // What the cast and the tyres leave for this step starts afresh.
    r.hasGround = false;
    r.point = F4{};
    r.normal = F4{0, 1, 0, 0};
    r.groundVelocity = F4{};
    r.groundBody = nullptr;
    r.groundCollider = nullptr;
    r.groundImpulse = F4{};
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
  FillLanes();
}

void WheelSolver::FillLanes() {
  for (int g = 0; g * 4 < count_; ++g) {
    WheelLanes& l = lanes_[static_cast<std::size_t>(g)];
    l = WheelLanes{};  // lanes past the last wheel: no ground, and figures that divide safely
    for (int k = 0; k < 4 && g * 4 + k < count_; ++k) {
      const WheelRun& r = runs_[static_cast<std::size_t>(g * 4 + k)];
      SetLane(l.anchor, k, r.anchor);
      SetLane(l.up, k, r.up);
      SetLane(l.steeredForward, k, r.steeredForward);
      SetLane(l.steeredAxle, k, r.steeredAxle);
      SetLane(l.point, k, r.point);
      SetLane(l.normal, k, r.normal);
      SetLane(l.groundVelocity, k, r.groundVelocity);
      l.hasGround[k] = r.hasGround ? -1 : 0;
      l.pushesGround[k] = r.groundBody ? -1 : 0;
      l.radius[k] = r.radius;
      l.travelMax[k] = r.travelMax;
      l.inertia[k] = r.inertia;
      l.spinDrive[k] = r.spinDrive;
      l.invSpinDamping[k] = 1.0f / r.spinDamping;
      l.brakeImpulse[k] = r.brakeImpulse;
      l.brakeStop[k] = r.brakeStop;
      l.spring[k] = r.spring;
      l.damper[k] = r.damper;
      l.targetCompression[k] = r.targetCompression;
      l.peakGripX[k] = r.peakGripX;
      l.peakGripY[k] = r.peakGripY;
      // Both directions must have a peak for the ellipse to hold.
      const bool ellipse = r.peakGripX > 0 && r.peakGripY > 0;
      l.invPeakGripX[k] = ellipse ? 1.0f / r.peakGripX : 0.0f;
      l.invPeakGripY[k] = ellipse ? 1.0f / r.peakGripY : 0.0f;
      l.rollingInvMass[k] = r.rollingInvMass;
      l.spinPerRoadImpulse[k] = r.spinPerRoadImpulse;
      SetCurve(l.forwardFriction, k, r.wc->forwardFriction);
      SetCurve(l.sidewaysFriction, k, r.wc->sidewaysFriction);
      l.omega[k] = r.wc->omega_;
      l.spin[k] = r.wc->spinAngle_;
      l.travel[k] = r.travelMax;
    }
  }
}

void WheelSolver::IntegrateSpinAndSuspension() {
  // Forces, from the state at the start of the sub-step, four wheels at a time.
  Chassis& s = chassis_;
  const F4 h = Splat(h_);
  // The chassis at the start of the sub-step: every wheel's force is worked out from it, before
  // any is applied.
  const Lanes3 x = Splat3(s.x), v = Splat3(s.v), w = Splat3(s.w);
  Lanes3 impulses, turns;  // the suspension's impulses and their moments, summed lane by lane
  for (int g = 0; g * 4 < count_; ++g) {
    WheelLanes& l = lanes_[static_cast<std::size_t>(g)];
    // Motor, then bearing damping (implicit), then the brake, which can stop the wheel
    // but never turn it backwards.
    F4 omega = (l.omega + l.spinDrive) * l.invSpinDamping;
    const I4 braked = l.brakeImpulse > 0;
    const F4 speed = Abs(omega);
    l.locked = braked & (speed <= l.brakeStop);
    l.excess = l.locked ? (l.brakeImpulse - speed * l.inertia) / l.radius : F4{};  // N·s at the tyre
    omega = l.locked ? F4{} : (braked ? omega - Sign(omega) * l.brakeStop : omega);
    l.omega = omega;

    const Lanes3 d = -Mul(s.rotationLanes, l.up);
    const Lanes3 arm = Mul(s.rotationLanes, l.anchor);  // hard point from the centre of mass
    const F4 dn = Dot(d, l.normal);
    const I4 facing = l.hasGround & (dn <= -1e-4f);
    const F4 safeDn = facing ? dn : Splat(-1);
    const F4 length = Dot(l.point - x - arm, l.normal) / safeDn - l.radius;  // wheel centre below A
    l.length = length;
    l.grounded = facing & (length <= l.travelMax);
    l.travel = l.grounded ? Clamp(length, F4{}, l.travelMax) : l.travelMax;
    const Lanes3 reach = arm + d * (length + l.radius);  // centre of mass to the contact
    l.contact = x + reach;  // where the suspension axis meets the ground
    // Spring about the target; damper on the chassis point's own speed, so a jump in
    // what the cast found is not taken for motion.
    const F4 compression = l.travelMax - length;
    const F4 compressionSpeed = Dot(d, v + Cross(w, arm) - l.groundVelocity);
    const F4 load = Max(F4{}, l.spring * (compression - l.targetCompression) + l.damper * compressionSpeed) /
                    Max(Splat(0.1f), -dn);
    l.load = l.grounded ? load : F4{};  // a wheel in the air pushes nothing
    l.normalImpulse = l.normal * (l.load * h);
    impulses = impulses + l.normalImpulse;
    turns = turns + Cross(reach, l.normalImpulse);
  }
  // All the wheels' loads at once: they were worked out from the same chassis.
  s.v += LaneSums(impulses) * Splat(s.invMass) * s.linearFactor;
  s.w += Mul(s.invInertia, LaneSums(turns));
  s.v += gravity_ * h * s.linearFactor;
}

void WheelSolver::HardStops() {
  // Contact impulses act on the velocities the forces left: the hard stops first, so the
  // tyres then work on a chassis that no longer sinks.
  Chassis& s = chassis_;
  for (int g = 0; g * 4 < count_; ++g) {
    WheelLanes& l = lanes_[static_cast<std::size_t>(g)];
    const int bottomed = LaneBits(l.grounded & (l.length < 0));
    if (!bottomed) continue;  // the common case: no wheel of the group bottomed out
    for (int k = 0; k < 4; ++k) {
      if (!(bottomed >> k & 1)) continue;
      const WheelRun& r = runs_[static_cast<std::size_t>(g * 4 + k)];
      F4 arm = Lane(l.contact, k) - s.x;
      float vn = Dot(s.v + Cross(s.w, arm) - r.groundVelocity, r.normal);
      F4 armNormal = Cross(arm, r.normal);
      F4 angular = Mul(s.invInertia, armNormal);
      float inv = s.invMass * Dot(r.normal * s.linearFactor, r.normal) + Dot(armNormal, angular);
      if (vn < 0 && inv > 0) {
        float j = -vn / inv;
        s.v += r.normal * Splat(j * s.invMass) * s.linearFactor;
        s.w += angular * Splat(j);
        SetLane(l.normalImpulse, k, Lane(l.normalImpulse, k) + r.normal * Splat(j));
      }
    }
  }
}

void WheelSolver::PrepareTyres() {
  const Chassis& s = chassis_;
  const F4 h = Splat(h_);
  const Lanes3 x = Splat3(s.x), v = Splat3(s.v), w = Splat3(s.w), linear3 = Splat3(s.linearRoot);
  for (int g = 0; g * 4 < count_; ++g) {
    WheelLanes& l = lanes_[static_cast<std::size_t>(g)];
    // Tyre frame on the ground, steer included.
    const Lanes3 axle = Mul(s.rotationLanes, l.steeredAxle);
    Lanes3 side = axle - l.normal * Dot(l.normal, axle);
    const F4 sideLen2 = Dot(side, side);
    l.active = l.grounded & (sideLen2 >= 1e-10f);
    const int active = LaneBits(l.active);
    side = side * (1.0f / Sqrt(Max(sideLen2, Splat(1e-10f))));
    Lanes3 fwd = Cross(side, l.normal);
    fwd = Select(Dot(fwd, Mul(s.rotationLanes, l.steeredForward)) < 0, -fwd, fwd);

    // The chassis' answer to a unit impulse along each direction at the contact, in the scaled
    // velocity space: linear, and angular through the arm.
    const Lanes3 arm = l.contact - x;
    const Lanes3 linearForward = fwd * linear3, linearSide = side * linear3;
    const Lanes3 angularForward = Mul(s.inertiaRootTLanes, Cross(arm, fwd));
    const Lanes3 angularSide = Mul(s.inertiaRootTLanes, Cross(arm, side));
    const F4 invMassForward = PairSum(linearForward * linearForward + angularForward * angularForward);
    const F4 invMassSide = PairSum(linearSide * linearSide + angularSide * angularSide);

    const Lanes3 vc = v + Cross(w, arm) - l.groundVelocity;
    const F4 vx = PairSum(fwd * vc), vy = PairSum(side * vc);
    const F4 surface = l.omega * l.radius;
    const F4 slip = (surface - vx) / Max(Max(Abs(vx), Abs(surface)), Splat(kSlipEpsilon));
    const F4 slipAngle = SlipAngle(vy, Abs(vx));
    const I4 atRest = Dot(vc, vc) < kSlipEpsilon * kSlipEpsilon;  // static grip: the curves' peaks

    // Grip limits from the curves, and the mass each direction's impulse moves.
    const F4 gripLoad = Min(l.load, Splat(maxGripLoad_)) * h;
    F4 maxX = gripLoad * (atRest ? l.peakGripX : Evaluate(l.forwardFriction, slip));
    const F4 grip = gripLoad * (atRest ? l.peakGripY : Evaluate(l.sidewaysFriction, slipAngle));
    maxX = l.locked ? Min(maxX, l.excess) : maxX;
    // A tyre that does not grip has no grip to give: its row then pushes nothing, and the
    // passes need not look which rows grip.
    maxX = l.active ? maxX : F4{};
    const F4 maxY = l.active ? grip : F4{};
    // A chassis that impulses do not move (kinematic) gets an immense mass: the clamps then
    // give the full grip against the slide, as the curves allow.
    const F4 immovable = Splat(1e30f);
    const F4 massForward = l.locked ? Reciprocal(invMassForward, immovable) : 1.0f / (l.rollingInvMass + invMassForward);
    const F4 massSide = Reciprocal(invMassSide, immovable);
    // The forward impulse aims at the wheel's surface speed, and the road turns the wheel as it
    // pushes; a locked wheel aims at no sliding, and the road does not turn it.
    const F4 surfaceFactor = l.locked ? F4{} : l.radius;
    l.spinPerImpulse = l.locked ? F4{} : l.spinPerRoadImpulse;
    const F4 aimForward = l.omega * surfaceFactor - vx;
    const F4 invGripLoad = Reciprocal(gripLoad, F4{});

    // Straight into the four wheels' rows, a lane past the last wheel included (tyres_ holds
    // whole groups).
    TyreRow* row = &tyres_[static_cast<std::size_t>(g * 4)];
    using R = TyreRow;
    Transpose(linearForward, row, &R::linearForward);
    Transpose(linearSide, row, &R::linearSide);
    Transpose(angularForward, row, &R::angularForward);
    Transpose(angularSide, row, &R::angularSide);
    Pairs(aimForward * massForward, -vy * massSide, row, &R::reach);
    Pairs(massForward, massSide, row, &R::mass);
    Pairs(1.0f - surfaceFactor * l.spinPerImpulse * massForward, Splat(1), row, &R::kept);
    Pairs(maxX, maxY, row, &R::limit);
    Pairs(-maxX, -maxY, row, &R::negLimit);
    Pairs(invGripLoad * l.invPeakGripX, invGripLoad * l.invPeakGripY, row, &R::invPeak);
    for (int k = 0; k < 4; ++k) row[k].impulse = F4{};  // a tyre that does not grip pushes nothing

    // The tyre frame also makes the wheel's hit: it keeps the last one found when none is.
    if (active == 0xF) {
      l.hitFwd = fwd;
      l.hitSide = side;
      l.slip = slip;
      l.slipAngle = slipAngle;
    } else if (active) {
      l.hitFwd = Select(l.active, fwd, l.hitFwd);
      l.hitSide = Select(l.active, side, l.hitSide);
      l.slip = l.active ? slip : l.slip;
      l.slipAngle = l.active ? slipAngle : l.slipAngle;
    }
  }
}

void WheelSolver::SolveTyres() {
  // A few passes over the wheels one after another. Each wheel's impulse is accumulated and
  // clamped over the passes of a sub-step, so the wheels settle together instead of leaving
  // the last one's correction to disturb the first. The passes move the chassis in the scaled
  // velocity space, from rest: what each tyre aims at is counted from where the sub-step
  // started. They run over whole groups of rows: a row past the last wheel, like a tyre that
  // does not grip, has no grip and pushes nothing.
  Chassis& s = chassis_;
  F4 v{}, w{};
  TyreRow* const end = tyres_.data() + (count_ + 3) / 4 * 4;
  for (int pass = 0; pass < kTyrePasses; ++pass) {
    for (TyreRow* group = tyres_.data(); group != end; group += 4) {
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        TyreRow& r = group[k];
        // The contact speed the passes so far added, along each direction.
        F4 speed = PairSum(r.linearForward * v + r.angularForward * w, r.linearSide * v + r.angularSide * w);
        // Forward: the impulse that makes wheel and ground surface speeds equal, and no more
        // (a locked wheel: that stops the slide). Sideways: the one that stops the slide. The
        // speed joins last, so the chain from one tyre's impulse to the next is short.
        F4 j = (r.impulse * r.kept + r.reach) - speed * r.mass;
        j = Min(Max(j, r.negLimit), r.limit);
        F4 e = j * r.invPeak;
        e *= e;
        float ellipse = e[0] + e[1];
        if (ellipse > 1) j *= Splat(1.0f) / Sqrt(Splat(ellipse));  // both directions share the grip
        F4 d = j - r.impulse;
        r.impulse = j;
        F4 sx = Splat(d[0]), sy = Splat(d[1]);
        v += r.linearForward * sx + r.linearSide * sy;
        w += r.angularForward * sx + r.angularSide * sy;
      }
    }
  }
  s.v += s.linearRoot * v;
  s.w += Mul(s.inertiaRoot, w);
}

void WheelSolver::FinishTyres() {
  for (int g = 0; g * 4 < count_; ++g) {
    WheelLanes& l = lanes_[static_cast<std::size_t>(g)];
    WheelRun* run = &runs_[static_cast<std::size_t>(g * 4)];
    F4 forward, sideways;
    Unpair(&tyres_[static_cast<std::size_t>(g * 4)], &TyreRow::impulse, forward, sideways);
    // The road turned each wheel by what its tyre pushed; a braked wheel it turned past zero
    // stands instead.
    const F4 start = l.omega;
    const F4 omega = start - l.spinPerImpulse * forward;
    // With start ≠ 0 the signs differ when omega is 0 or on the other side of it.
    const I4 reversed = l.active & (l.brakeImpulse > 0) & (start != 0) & ((omega == 0) | ((omega > 0) ^ (start > 0)));
    l.omega = reversed ? F4{} : omega;
    const int pushes = LaneBits(l.grounded & l.pushesGround);
    if (!pushes) continue;
    for (int k = 0; k < 4; ++k) {
      if (!(pushes >> k & 1)) continue;
      WheelRun& r = run[k];
      F4 tyre = Lane(l.hitFwd, k) * Splat(forward[k]) + Lane(l.hitSide, k) * Splat(sideways[k]);
      r.groundImpulse -= Lane(l.normalImpulse, k) + tyre;
      r.groundImpulsePoint = Lane(l.contact, k);
    }
  }
}

void WheelSolver::Advance() {
  Chassis& s = chassis_;
  const float h = h_;
  s.x += s.v * Splat(h);
  // q += ½ (0, w) q h, with (0, w) q = (q.w w + w × q.xyz, −w · q.xyz), then normalised.
  const F4 hw = s.w * Splat(0.5f * h);  // its spare lane is 0, so is the cross product's
  F4 q = s.orientation;
  F4 dq = hw * Splat(q[3]) + Cross(hw, q);
  dq[3] = -Dot(hw, q);
  q += dq;
  F4 q2 = q * q;
  q2 += __builtin_shufflevector(q2, q2, 2, 3, 0, 1);
  const float norm2 = q2[0] + q2[1];
  q = norm2 > 0 ? q * (Splat(1.0f) / Sqrt(Splat(norm2))) : F4{0, 0, 0, 1};  // as glm::normalize
  s.orientation = q;
  // Only the lanes read the rotation within the step (the columns are made again with the
  // next step's chassis): its matrix, entry by entry into all lanes.
  const float x = q[0], y = q[1], z = q[2], qw = q[3];
  const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
  const float wx = qw * x, wy = qw * y, wz = qw * z;
  s.rotationLanes = {Splat(1 - 2 * (yy + zz)), Splat(2 * (xy + wz)),     Splat(2 * (xz - wy)),
                     Splat(2 * (xy - wz)),     Splat(1 - 2 * (xx + zz)), Splat(2 * (yz + wx)),
                     Splat(2 * (xz + wy)),     Splat(2 * (yz - wx)),     Splat(1 - 2 * (xx + yy))};
  for (int g = 0; g * 4 < count_; ++g) {
    WheelLanes& l = lanes_[static_cast<std::size_t>(g)];
    l.spin += l.omega * Splat(h);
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
    const WheelLanes& l = lanes_[static_cast<std::size_t>(i / 4)];
    const int k = i % 4;
    WheelCollider& wc = *r.wc;
    wc.omega_ = l.omega[k];
    // The spin angle only poses the wheel: wrapped once a step, not once a sub-step.
    wc.spinAngle_ = std::remainder(l.spin[k], kTwoPi);
    wc.travel_ = l.travel[k];
    wc.grounded_ = l.grounded[k] != 0;
    if (wc.grounded_) {
      // The hit of the last sub-step.
      WheelHit& hit = wc.hit_;
      hit.point = ToVec3(Lane(l.contact, k));
      hit.normal = ToVec3(r.normal);
      hit.forwardDir = ToVec3(Lane(l.hitFwd, k));
      hit.sidewaysDir = ToVec3(Lane(l.hitSide, k));
      hit.force = l.load[k];
      hit.forwardSlip = l.slip[k];
      hit.sidewaysSlip = l.slipAngle[k];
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
