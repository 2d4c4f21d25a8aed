// Cost of a physics step and of scene queries in the game's typical scene: one car on four
// wheel colliders at 20 sub-steps, 30 walking capsule bodies, five trigger zones and a static
// ground mesh of 20 000 triangles. Each benchmark has a twin that builds the same scene in bare
// Bullet (same shapes, same bodies, same motion, no wheel colliders and no bookkeeping), so the
// cost of our layer reads straight off the pair.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace gw {
namespace {

// Builds one scene twice, from engine components in OurScene and from raw Bullet objects in
// BulletScene, and times steps, rays and sphere sweeps on each. The constants, GroundMesh,
// WalkerStart and WalkVelocity feed both, so a change there reaches both twins, while sizes and
// masses are written out in each and have to be kept equal by hand. Each constructor ends with 50
// untimed steps, after which a benchmark calls Step or sends queries at points drawn from Points.
constexpr int kGrid = 100;        // cells a side: 2 × 100² = 20 000 triangles
constexpr float kCell = 1.0f;     // metres
constexpr int kWalkers = 30;
constexpr int kTriggers = 5;
constexpr float kRing = 15.0f;    // the walkers' circle
constexpr float kDt = 0.02f;

// Stays within 0.1 m of zero, so the walkers' start height and the rays' length can be fixed
// numbers.
float Height(float x, float z) { return 0.1f * std::sin(x * 0.7f) * std::cos(z * 0.5f); }

void GroundMesh(std::vector<Vec3>& vertices, std::vector<int>& triangles) {
  float half = kGrid * kCell * 0.5f;
  // The vertex loops run to kGrid inclusive, as 100 cells need 101 vertices a side; the cell loops
  // below stop one earlier.
  for (int j = 0; j <= kGrid; ++j)
    for (int i = 0; i <= kGrid; ++i) {
      float x = i * kCell - half, z = j * kCell - half;
      vertices.push_back(Vec3(x, Height(x, z), z));
    }
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // A row holds kGrid + 1 vertices, so the one across the cell in z is 101 further on: for i =
      // 0, j = 1 the corners are 101, 102, 202 and 203.
      int a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 1, d = c + 1;
      // Both triangles share the edge b-c and wind the same way, with their normals pointing up.
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
}

Vec3 WalkerStart(int i) {
  // Walkers stand 12 degrees apart. At y = 1 a capsule 1.8 m tall has its lowest point at 0.1,
  // level with the highest the ground can reach.
  float a = static_cast<float>(i) / kWalkers * 6.2831853f;
  return Vec3(std::cos(a) * kRing, 1.0f, std::sin(a) * kRing);
}

// Walking along the circle at 2 m/s, as navigation agents steer their bodies.
Vec3 WalkVelocity(Vec3 p, float vy) {
  // The tangent at right angles to the radius: at (15, 1, 0) it gives (0, 0, 2). The vertical
  // speed is passed through so that gravity and ground contact still act. A point on the y axis
  // has no tangent, and normalize would divide by zero.
  Vec3 t = glm::normalize(Vec3(-p.z, 0, p.x)) * 2.0f;
  return Vec3(t.x, vy, t.z);
}

// Deterministic points for the queries.
struct Points {
  uint32_t s = 12345;
  float Next() {
    // Relies on unsigned arithmetic wrapping at 32 bits; the fixed seed gives both twins the same
    // sequence.
    s = s * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly and give a value from 0 up to 1, which becomes -40 to 40
    // m, clear of the ground's edge at 50.
    return (static_cast<float>(s >> 8) / 16777216.0f - 0.5f) * kGrid * kCell * 0.8f;
  }
};

// ---- the scene through our layer ---------------------------------------------------------

struct OurScene {
  std::unique_ptr<Engine> engine;
  Rigidbody* car = nullptr;
  std::vector<WheelCollider*> wheels;
  std::vector<Rigidbody*> walkers;

  OurScene() {
    engine = std::make_unique<Engine>(EngineOptions{});
    RegisterPlatformPhysicsTypes();
    Scene& scene = engine->scene();
    Entity* ground = scene.CreateEntity("Ground");
    ground->isStatic = true;
    std::vector<Vec3> v;
    std::vector<int> t;
    GroundMesh(v, t);
    ground->AddComponent<MeshCollider>()->SetTriangles(std::move(v), std::move(t));

    Entity* body = scene.CreateEntity("Car");
    body->transform().SetPosition(Vec3(0, 0.2f, -5));
    auto* chassis = body->AddComponent<BoxCollider>();
    chassis->size = Vec3(1.8f, 0.6f, 4.2f);
    chassis->center = Vec3(0, 0.6f, 0);
    chassis->ShapeChanged();
    car = body->AddComponent<Rigidbody>();
    car->mass = 1500;
    // Bullet puts a body's origin at its centre of mass, so the twin's car has this 0.35 worked
    // into its offsets.
    car->SetCenterOfMass(Vec3(0, 0.35f, 0));
    for (int i = 0; i < 4; ++i) {
      Entity* w = scene.CreateEntity("Wheel", &body->transform());
      // Wheels 0 and 1 are at z = 1.3 and wheels 2 and 3 at -1.3, odd ones on the +x side. Step
      // counts on this order to steer the first pair and drive the second.
      w->transform().SetLocalPosition(Vec3(i % 2 ? 0.8f : -0.8f, 0, i < 2 ? 1.3f : -1.3f));
      auto* wc = w->AddComponent<WheelCollider>();
      wc->center = Vec3(0, 0.45f, 0);
      wc->ConfigureVehicleSubsteps(5, 20, 20);
      wheels.push_back(wc);
    }
    for (int i = 0; i < kWalkers; ++i) {
      Entity* e = scene.CreateEntity("Enemy");
      e->transform().SetPosition(WalkerStart(i));
      auto* c = e->AddComponent<CapsuleCollider>();
      c->radius = 0.4f;
      c->height = 1.8f;
      c->ShapeChanged();
      auto* rb = e->AddComponent<Rigidbody>();
      rb->mass = 75;
      rb->freezeRotation = true;
      walkers.push_back(rb);
    }
    for (int i = 0; i < kTriggers; ++i) {
      Entity* e = scene.CreateEntity("Pickup");
      // 30 walkers over 5 zones gives the step of 6, so each zone is centred above a walker's
      // start. A 3 m box at y = 1.5 reaches from 0 to 3, and the walkers pass through it.
      e->transform().SetPosition(WalkerStart(i * 6) + Vec3(0, 0.5f, 0));
      auto* box = e->AddComponent<BoxCollider>();
      box->size = Vec3(3);
      box->isTrigger = true;
    }
    // One second of motion, so that the drop onto the ground is not part of the timing.
    for (int i = 0; i < 50; ++i) Step();
  }

  void Step() {
    // What the game's physics step would do: steer the walkers, drive the car in a circle.
    for (Rigidbody* rb : walkers) rb->SetVelocity(WalkVelocity(rb->position(), rb->velocity().y));
    float speed = glm::dot(car->velocity(), car->transform().forward());
    // Pulls the speed towards 8 m/s: at rest 600 * 8 = 4800 is cut to 800, at 7 m/s it is 600, and
    // at 9 m/s it is -600, which brakes.
    float torque = std::clamp(600.0f * (8.0f - speed), -800.0f, 800.0f);
    for (int i = 0; i < 4; ++i) {
      wheels[static_cast<std::size_t>(i)]->motorTorque = i >= 2 ? torque : 0.0f;
      wheels[static_cast<std::size_t>(i)]->steerAngle = i < 2 ? 12.0f : 0.0f;
    }
    PhysicsWorld::Get().Step(kDt);
  }
};

// ---- the same scene in bare Bullet ---------------------------------------------------------

struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Takes pointers to the four members above, which have to be declared first because members are
  // built in that order.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<btScalar> flat;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;
  std::unique_ptr<btBvhTriangleMeshShape> groundShape;
  btCollisionObject ground;
  // Bullet takes half extents, so this is the 1.8 x 0.6 x 4.2 chassis.
  btBoxShape chassisShape{btVector3(0.9f, 0.3f, 2.1f)};
  btCompoundShape carShape;
  std::unique_ptr<btRigidBody> car;
  // Bullet's capsule height leaves out the round ends: 1.8 - 2 * 0.4 = 1.0.
  btCapsuleShape capsule{0.4f, 1.0f};
  std::vector<std::unique_ptr<btRigidBody>> walkers;
  btBoxShape triggerShape{btVector3(1.5f, 1.5f, 1.5f)};
  std::vector<std::unique_ptr<btCollisionObject>> triggers;
  float carAngle = 0;

  BulletScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    GroundMesh(vertices, triangles);
    for (Vec3 p : vertices) flat.insert(flat.end(), {p.x, p.y, p.z});
    // The array keeps pointers to the indices and vertices and copies neither, so triangles and
    // flat have to stay alive and must not be resized afterwards. The strides are three ints per
    // triangle and three scalars per vertex.
    mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(triangles.size() / 3), triangles.data(),
                                                        3 * static_cast<int>(sizeof(int)),
                                                        static_cast<int>(vertices.size()), flat.data(),
                                                        3 * static_cast<int>(sizeof(btScalar)));
    groundShape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    ground.setCollisionShape(groundShape.get());
    world.addCollisionObject(&ground);

    // The chassis without wheels: it follows the same kind of circle, held up by nothing.
    carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0)), &chassisShape);
    btVector3 inertia;
    carShape.calculateLocalInertia(1500, inertia);
    car = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1500, nullptr, &carShape, inertia));
    // The entity's 0.2 plus the centre of mass at 0.35 gives 0.55; the box sits 0.6 - 0.35 = 0.25
    // above that.
    car->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.55f, -5)));
    // Has to be set before addRigidBody, which otherwise gives the body the world's gravity.
    car->setFlags(car->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(car.get());
    car->setGravity(btVector3(0, 0, 0));

    capsule.calculateLocalInertia(75, inertia);
    for (int i = 0; i < kWalkers; ++i) {
      auto rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(75, nullptr, &capsule, inertia));
      Vec3 p = WalkerStart(i);
      rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      // Matches freezeRotation: contacts can't tip the capsules over.
      rb->setAngularFactor(btVector3(0, 0, 0));
      world.addRigidBody(rb.get());
      walkers.push_back(std::move(rb));
    }
    for (int i = 0; i < kTriggers; ++i) {
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(&triggerShape);
      // Overlaps are still found, but nothing is pushed, as with isTrigger.
      o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      Vec3 p = WalkerStart(i * 6) + Vec3(0, 0.5f, 0);
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      world.addCollisionObject(o.get());
      triggers.push_back(std::move(o));
    }
    for (int i = 0; i < 50; ++i) Step();
  }

  void Step() {
    for (auto& rb : walkers) {
      const btVector3& p = rb->getWorldTransform().getOrigin();
      Vec3 v = WalkVelocity(Vec3(p.x(), p.y(), p.z()), rb->getLinearVelocity().y());
      rb->setLinearVelocity(btVector3(v.x, v.y, v.z));
      // Setting a velocity doesn't wake a sleeping body, and one left asleep would drop out of the
      // step's cost.
      rb->activate();
    }
    carAngle += kDt * 8.0f / 12.0f;  // 8 m/s on a 12 m circle
    car->setLinearVelocity(btVector3(std::cos(carAngle) * 8.0f, 0, std::sin(carAngle) * 8.0f));
    // Velocity turns from +x towards +z, which is a negative rotation about y, so the chassis
    // keeps pace with its path.
    car->setAngularVelocity(btVector3(0, -8.0f / 12.0f, 0));
    car->activate();
    // With zero sub-steps allowed, Bullet advances by exactly the time given, one solver step per
    // call, and carries no remainder over.
    world.stepSimulation(kDt, 0, kDt);
  }
};

void BM_StepOurs(benchmark::State& state) {
  OurScene scene;
  for (auto _ : state) scene.Step();
  state.counters["pairs"] = PhysicsWorld::Get().touchingPairCount();
}
// Both twins step the same 30 s of play, so they are measured over the same stretch of motion.
constexpr int kSteps = 1500;
BENCHMARK(BM_StepOurs)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

void BM_StepBullet(benchmark::State& state) {
  BulletScene scene;
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_StepBullet)->Unit(benchmark::kMicrosecond)->Iterations(kSteps);

void BM_RaycastOurs(benchmark::State& state) {
  OurScene scene;
  Points pts;
  RaycastHit hit;
  for (auto _ : state) {
    float x = pts.Next(), z = pts.Next();
    // From y = 20 down 50 m ends at -30, the same segment the Bullet twin casts.
    benchmark::DoNotOptimize(Physics::Raycast(Vec3(x, 20, z), Vec3(0, -1, 0), hit, 50.0f));
  }
}
BENCHMARK(BM_RaycastOurs)->Unit(benchmark::kMicrosecond);

void BM_RaycastBullet(benchmark::State& state) {
  BulletScene scene;
  Points pts;
  for (auto _ : state) {
    float x = pts.Next(), z = pts.Next();
    btVector3 from(x, 20, z), to(x, -30, z);
    // Made anew for each ray, because the callback keeps the closest fraction found and would cut
    // the next ray short.
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    scene.world.rayTest(from, to, cb);
    benchmark::DoNotOptimize(cb.hasHit());
  }
}
BENCHMARK(BM_RaycastBullet)->Unit(benchmark::kMicrosecond);

// A bullet's path: a 0.3 m sphere swept 50 m across the walkers' circle at chest height.
void BM_SphereCastOurs(benchmark::State& state) {
  OurScene scene;
  Points pts;
  RaycastHit hit;
  for (auto _ : state) {
    // Scales the draw to 12 m either way on each axis, to start the sweeps around the middle of
    // the scene.
    float x = pts.Next() * 0.3f, z = pts.Next() * 0.3f;
    // The small offset leaves y at 0.001, so the vector is never zero and normalize is always
    // defined; the sweep stays almost level.
    Vec3 dir = glm::normalize(Vec3(pts.Next(), 0, pts.Next()) + Vec3(1e-3f));
    benchmark::DoNotOptimize(Physics::SphereCast(Vec3(x, 1.0f, z), 0.3f, dir, hit, 50.0f));
  }
}
BENCHMARK(BM_SphereCastOurs)->Unit(benchmark::kMicrosecond);

void BM_SphereCastBullet(benchmark::State& state) {
  BulletScene scene;
  Points pts;
  btSphereShape sphere(0.3f);
  for (auto _ : state) {
    float x = pts.Next() * 0.3f, z = pts.Next() * 0.3f;
    Vec3 dir = glm::normalize(Vec3(pts.Next(), 0, pts.Next()) + Vec3(1e-3f));
    btVector3 from(x, 1.0f, z), to = from + btVector3(dir.x, dir.y, dir.z) * 50.0f;
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    // Both ends have the same rotation, so the sphere is swept by translation alone.
    scene.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb);
    benchmark::DoNotOptimize(cb.hasHit());
  }
}
BENCHMARK(BM_SphereCastBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
