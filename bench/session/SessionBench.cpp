// A whole session headless: frame cost, heap allocations per frame once running (the session
// scene and the fought-over arena), the arena's frame beside the libraries' floor, cost per
// simulated second by enemy count, scene load, peak memory. Run it pinned to one core:
//   taskset -c 0 bench_session --benchmark_counters_tabular=true   (GW_BENCH_SCENE=name picks the scene)
// GW_BENCH_TRACE=1 names the frames that allocate, GW_BENCH_TRACE=2 prints each allocation's stack.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "autopilot/Autopilot.h"
#include "combat/PlayerHealth.h"
#include "enemies/AILife.h"
#include "enemies/ArenaSpawner.h"
#include "session/GameManager.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/WheelCollider.h"
#include "support/World.h"
#include "AllocationCounter.h"


namespace gw {
namespace {

const char* SceneName() { return std::getenv("GW_BENCH_SCENE") ? std::getenv("GW_BENCH_SCENE") : "session"; }

std::unique_ptr<testing::World> StartSession() {
  RegisterPlatformTypes();
  RegisterGameTypes();
  auto w = std::make_unique<testing::World>();
  w->LoadScene(SceneName());
  w->scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
  return w;
}

// One frame of play with the autopilot driving, after the session has started.
void BM_SessionFrame(benchmark::State& state) {
  auto w = StartSession();
  w->RunSeconds(5);
  long before = bench::AllocationCount();
  int64_t frames = 0;
  for (auto _ : state) {
    w->Step(1);
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SessionFrame)->Unit(benchmark::kMicrosecond);

// Counts the heap allocations of `frames` frames one by one and reports them; the first second
// is shown apart: that is where the scene warms up (first shots, first effects out of their pools).
void CountAllocations(benchmark::State& state, testing::World& w, int frames) {
  const char* traceMode = std::getenv("GW_BENCH_TRACE");
  // GW_BENCH_TRACE=2 prints a backtrace of each allocation after the first second.
  const bool traceStacks = traceMode && std::string_view(traceMode) == "2";
  std::vector<long> perFrame(static_cast<std::size_t>(frames));
  for (int f = 0; f < frames; ++f) {
    const bool trace = f >= 60 && traceStacks;
    if (trace) std::fprintf(stderr, "==== frame %d\n", f);
    bench::TraceAllocations(trace);
    long before = bench::AllocationCount();
    w.Step(1);
    perFrame[static_cast<std::size_t>(f)] = bench::AllocationCount() - before;
  }
  bench::TraceAllocations(false);
  long firstSecond = 0, after = 0, worst = 0, allocating = 0;
  for (int f = 0; f < frames; ++f) {
    long n = perFrame[static_cast<std::size_t>(f)];
    if (f < 60) {
      firstSecond += n;
      continue;
    }
    after += n;
    // GW_BENCH_TRACE=1 names the frames that allocate, to hunt them down.
    if (n && traceMode) std::fprintf(stderr, "frame %d: %ld\n", f, n);
    worst = std::max(worst, n);
    allocating += n > 0;
  }
  state.counters["first_second"] = static_cast<double>(firstSecond);
  state.counters["after_first_second"] = static_cast<double>(after);
  state.counters["per_frame_after"] = static_cast<double>(after) / static_cast<double>(frames - 60);
  state.counters["worst_frame"] = static_cast<double>(worst);
  state.counters["frames_allocating"] = static_cast<double>(allocating);
}

// Heap allocations of a played session, frame by frame: from the first frame after the start tap,
// through the autopilot's pause and continue, to 5 s after it.
void BM_SessionAllocations(benchmark::State& state) {
  for (auto _ : state) {
    auto w = StartSession();
    Autopilot* pilot = w->scene().FindObjectOfType<Autopilot>();
    while (!pilot->started) w->Step(1);
    CountAllocations(state, *w, static_cast<int>((pilot->pauseAfter + pilot->pauseLength + 5.0f) * 60.0f));
    state.counters["paused_once"] = pilot->pausedOnce ? 1 : 0;
  }
}
BENCHMARK(BM_SessionAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The arena fought over by the autopilot: from the start tap, through the pause, for 90 s of play
// in all, with enemies coming out of their doors and dying, crates falling and the gun firing.
// The car cannot die, so the window is one session (a game over would load the level again).
void BM_ArenaAllocations(benchmark::State& state) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  for (auto _ : state) {
    testing::World w;
    w.LoadScene("arena");
    auto* pilot = w.scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
    while (!pilot->started) w.Step(1);
    w.Step(1);
    if (PlayerHealth* car = PlayerHealth::instance()) car->unlimHealth = true;
    CountAllocations(state, w, 90 * 60);
    state.counters["paused_once"] = pilot->pausedOnce ? 1 : 0;
    state.counters["kills"] = pilot->kills;
    state.counters["shots"] = pilot->shots;
    state.counters["crates"] = pilot->crates;
    state.counters["enemies_alive"] = static_cast<int>(ArenaSpawner::aiC);
  }
}
BENCHMARK(BM_ArenaAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// Scene load to the end of the first frame, headless (GW_BENCH_SCENE, default the session scene).
void BM_SceneLoadToFirstFrame(benchmark::State& state) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  double first = -1;
  for (auto _ : state) {
    testing::World w;
    auto t0 = std::chrono::steady_clock::now();
    w.LoadScene(SceneName());
    w.Step(1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    if (first < 0) first = seconds;
  }
  // The first load of the process pays for what no cache holds yet (the files' pages aside).
  state.counters["first_load_ms"] = first * 1000.0;
}
BENCHMARK(BM_SceneLoadToFirstFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Peak memory of a headless session of N simulated seconds (1 and 10 minutes); run one alone
// (--benchmark_filter) so that the other benchmarks' peaks do not count.
void BM_PeakMemoryHeadless(benchmark::State& state) {
  for (auto _ : state) {
    auto w = StartSession();
    w->RunSeconds(static_cast<double>(state.range(0)));
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryHeadless)->Arg(60)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);


// The spawner's figures a fight benchmark sets (< 0: the level's own).
struct FightSettings {
  int maxAI;
  float spawnT;
  float boxT;
  int maxBox;
  bool doorsInView = false;  // spawn at doors the camera sees too (a bench-only knob)
  bool enemyContacts = true;  // false: living enemies' bodies pass through one another (a bench-only knob)
};

// The arena started at once with the autopilot fighting and a car that cannot die, after 30 s of
// warm-up; returns the enemies alive then.
int WarmUpFight(testing::World& w, FightSettings f) {
  GameManager::startGame = true;
  w.LoadScene("arena");
  if (auto* spawner = w.scene().FindObjectOfType<ArenaSpawner>(true)) {
    if (f.maxAI >= 0) spawner->maxAI = f.maxAI;
    if (f.spawnT >= 0) spawner->spawnT = f.spawnT;
    if (f.boxT >= 0) spawner->boxT = f.boxT;
    if (f.maxBox >= 0) spawner->maxBox = f.maxBox;
    // An empty screen band: no door counts as seen, so the cap is what limits the crowd.
    if (f.doorsInView) spawner->widthThresold = Vec2(1, 0);
  }
  if (!f.enemyContacts) Physics::IgnoreLayerCollision(ailife::kAliveLayer, ailife::kAliveLayer, true);
  w.scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
  w.RunSeconds(1);
  if (PlayerHealth* car = PlayerHealth::instance()) car->unlimHealth = true;
  w.RunSeconds(29);
  return ArenaSpawner::aiC;
}

// The timed window of the enemy benchmark, as a function of its own so that a profiler can collect
// it alone (valgrind --tool=callgrind --toggle-collect='*ArenaEnemiesWindow*'); returns the mean
// of the enemies alive over its frames.
[[gnu::noinline]] double ArenaEnemiesWindow(testing::World& w, int frames) {
  long aliveFrames = 0;
  for (int f = 0; f < frames; ++f) {
    w.Step(1);
    aliveFrames += ArenaSpawner::aiC;
  }
  return static_cast<double>(aliveFrames) / frames;
}

// The arena with its enemy cap raised to N (15 is the level's own): the car plays on with the
// autopilot and cannot die, the spawner fills the level fast, and after 30 s of warm-up ten
// simulated seconds are timed. Cost per simulated second should grow no worse than linearly with
// the enemies alive, so the figure that matters is the cost per enemy alive.
// With the level's own rule (doors_in_view 0) no enemy comes out of a door the camera sees, and
// the autopilot kills them as they come: on this level the crowd stays near 55 whatever the cap
// above that. With doors_in_view 1 doors in view spawn too, and the cap is reached.
// What grows faster than the crowd is its density round the car: the enemies' bodies pressing on
// one another (Bullet's pairs and contacts), the gunners' lines of fire through the crowd and
// Detour's neighbour queries. enemy_contacts 0 lets living enemies pass through one another, a
// different game, there only to show how much of the cost is their contacts.
void BM_ArenaEnemies(benchmark::State& state) {
  const int cap = static_cast<int>(state.range(0));
  const bool doorsInView = state.range(1) != 0;
  const bool enemyContacts = state.range(2) != 0;
  RegisterPlatformTypes();
  RegisterGameTypes();
  double msPerSimSecond = 0;
  double alive = 0;
  for (auto _ : state) {
    testing::World w;
    WarmUpFight(w, {cap, 0.1f, -1, -1, doorsInView, enemyContacts});
    auto t0 = std::chrono::steady_clock::now();
    alive = ArenaEnemiesWindow(w, 10 * 60);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    msPerSimSecond = seconds * 100.0;
  }
  state.counters["enemies_alive"] = alive;
  state.counters["ms_per_sim_second"] = msPerSimSecond;
  state.counters["ms_per_enemy"] = alive > 0 ? msPerSimSecond / alive : 0;
  state.counters["realtime_factor"] = 1000.0 / msPerSimSecond;
}
BENCHMARK(BM_ArenaEnemies)
    ->ArgNames({"cap", "doors_in_view", "enemy_contacts"})
    ->Args({15, 0, 1})
    ->Args({60, 0, 1})
    ->Args({240, 0, 1})
    ->Args({60, 1, 1})
    ->Args({240, 1, 1})
    ->Args({240, 1, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// ---- the whole frame beside the libraries' floor ---------------------------------------------

using Clock = std::chrono::steady_clock;

// One timed frame of the game and the floor's three parts, out of line so that a profiler can
// count each alone (instructions a frame, beside the times):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='gw::(anonymous namespace)::PlayFrame*'
//            --toggle-collect='gw::(anonymous namespace)::Floor*'
[[gnu::noinline]] void PlayFrame(testing::World& w) { w.Step(1); }
[[gnu::noinline]] void FloorStep(btDiscreteDynamicsWorld& world, float dt) { world.stepSimulation(dt, 0, dt); }
[[gnu::noinline]] void FloorCrowd(dtCrowd& crowd, float dt) { crowd.update(dt, nullptr); }
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Every rigid body of a Bullet world as it stands, put back after a step taken only to time it,
// so the game goes on from where its own step left it.
class BodySnapshot {
 public:
  void Take(btDiscreteDynamicsWorld& world) {
    saved_.clear();
    btCollisionObjectArray& all = world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i)
      if (btRigidBody* b = btRigidBody::upcast(all[i]))
        saved_.push_back({b, b->getWorldTransform(), b->getInterpolationWorldTransform(), b->getLinearVelocity(),
                          b->getAngularVelocity(), b->getInterpolationLinearVelocity(),
                          b->getInterpolationAngularVelocity(), b->getActivationState(), b->getDeactivationTime()});
  }
  void Restore(btDiscreteDynamicsWorld& world) const {
    for (const Saved& s : saved_) {
      s.body->setWorldTransform(s.pose);
      s.body->setInterpolationWorldTransform(s.interpolationPose);
      s.body->setLinearVelocity(s.linear);
      s.body->setAngularVelocity(s.angular);
      s.body->setInterpolationLinearVelocity(s.interpolationLinear);
      s.body->setInterpolationAngularVelocity(s.interpolationAngular);
      s.body->forceActivationState(s.activation);
      s.body->setDeactivationTime(s.deactivation);
      s.body->clearForces();
    }
    world.updateAabbs();  // the game's queries before its next step see the bodies where they were
  }
  int count() const { return static_cast<int>(saved_.size()); }

 private:
  struct Saved {
    btRigidBody* body;
    btTransform pose, interpolationPose;
    btVector3 linear, angular, interpolationLinear, interpolationAngular;
    int activation;
    btScalar deactivation;
  };
  std::vector<Saved> saved_;
};

// A wheel and the chassis it hangs from.
struct CastWheel {
  WheelCollider* wheel;
  const btCollisionObject* chassis;
};

// Bullet's closest hit, passing over what the game's wheel casts pass over: the wheel's own
// chassis (the ray starts inside it) and triggers.
struct WheelRayCallback final : btCollisionWorld::ClosestRayResultCallback {
  WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis)
      : ClosestRayResultCallback(from, to), chassis_(chassis) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == chassis_ || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* chassis_;
};

// One Bullet ray a wheel, from the top of its travel to the tyre at full extension, as the wheel
// solver casts them once a step; Bullet's own closest-hit search.
[[gnu::noinline]] int FloorCastWheelRays(btDiscreteDynamicsWorld& world, const std::vector<CastWheel>& wheels) {
  int grounded = 0;
  for (const CastWheel& cw : wheels) {
    const WheelCollider* w = cw.wheel;
    const Transform& t = w->transform();
    Vec3 a = t.TransformPoint(w->center);
    Vec3 down = -(t.rotation() * math::kUp);
    Vec3 b = a + down * (std::max(w->suspensionDistance, 0.0f) + std::max(w->radius, 1e-3f));
    btVector3 from(a.x, a.y, a.z), to(b.x, b.y, b.z);
    WheelRayCallback cb(from, to, cw.chassis);
    world.rayTest(from, to, cb);
    grounded += cb.hasHit();
  }
  return grounded;
}

// A second crowd on the same mesh with the live crowd's agents (place, parameters, target), so
// Detour's update can be timed alone without moving the game's enemies.
void CopyCrowd(dtCrowd& live, NavCrowd& copy) {
  dtCrowd& c = copy.raw();
  for (int i = 0; i < c.getAgentCount(); ++i)
    if (c.getAgent(i)->active) c.removeAgent(i);
  for (int i = 0; i < live.getAgentCount(); ++i) {
    const dtCrowdAgent* a = live.getAgent(i);
    if (!a->active) continue;
    int k = c.addAgent(a->npos, &a->params);
    if (k >= 0 && a->targetRef) c.requestMoveTarget(k, a->targetRef, a->targetPos);
  }
}

// The arena with 15 enemies alive, the car driving and firing (the autopilot, unable to die) and
// crates falling, frame by frame; after each frame, on the state it left, the libraries' own work
// alone: Bullet's step over the same bodies (then put back), one Bullet ray a wheel for each step,
// and Detour's crowd update over a copy of the crowd (its agents copied again every half second).
// Floor = the three together; the goal is a frame of at most 1.3 times the floor.
void BM_ArenaFrameVsFloor(benchmark::State& state) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  double frame = 0, bullet = 0, casts = 0, crowd = 0;
  int frames = 0, steps = 0, alive = 0, bodies = 0, entities = 0;
  std::size_t wheelCount = 0;
  for (auto _ : state) {
    testing::World w;
    // An attempt every 0.1 s keeps the level at its cap of 15 while the car kills them; crates
    // keep coming down.
    alive = WarmUpFight(w, {15, 0.1f, 3, 6});
    btDiscreteDynamicsWorld& world = w.engine().GetSystem<PhysicsWorld>().impl().world;
    NavCrowd& liveCrowd = w.engine().GetSystem<NavMeshSystem>().crowd();
    NavCrowd copy(liveCrowd.capacity(), 2.0f);
    copy.SetNavMesh(liveCrowd.navMesh());
    std::vector<CastWheel> wheels;
    for (const auto& body : w.engine().GetSystem<PhysicsWorld>().impl().bodies)
      for (WheelCollider* wc : body->wheels) wheels.push_back({wc, body->body.get()});
    wheelCount = wheels.size();
    BodySnapshot snapshot;
    const float dt = w.engine().time().fixedDeltaTime;
    for (int f = 0; f < 600; ++f) {
      const uint64_t stepsBefore = w.engine().time().fixedStepCount;
      auto t0 = Clock::now();
      PlayFrame(w);
      frame += Since(t0);
      const int owed = static_cast<int>(w.engine().time().fixedStepCount - stepsBefore);
      for (int k = 0; k < owed; ++k) {
        snapshot.Take(world);
        t0 = Clock::now();
        FloorStep(world, dt);
        bullet += Since(t0);
        snapshot.Restore(world);
        t0 = Clock::now();
        benchmark::DoNotOptimize(FloorCastWheelRays(world, wheels));
        casts += Since(t0);
      }
      steps += owed;
      if (f % 30 == 0) CopyCrowd(liveCrowd.raw(), copy);
      t0 = Clock::now();
      FloorCrowd(copy.raw(), Time::deltaTime());
      crowd += Since(t0);
      ++frames;
    }
    bodies = snapshot.count();
    entities = static_cast<int>(w.scene().entities().size());
    state.SetIterationTime(frame);
  }
  const double perFrame = 1e6 / frames;
  const double floor = bullet + casts + crowd;
  state.counters["enemies_alive"] = alive;
  state.counters["bodies"] = bodies;
  state.counters["entities"] = entities;  // in the scene's list: live, parked in pools and templates
  state.counters["wheels"] = static_cast<double>(wheelCount);
  state.counters["steps_per_frame"] = static_cast<double>(steps) / frames;
  state.counters["frame_us"] = frame * perFrame;
  state.counters["bullet_step_us"] = bullet * perFrame;
  state.counters["wheel_casts_us"] = casts * perFrame;
  state.counters["crowd_update_us"] = crowd * perFrame;
  state.counters["floor_us"] = floor * perFrame;
  state.counters["frame_over_floor"] = frame / floor;
}
BENCHMARK(BM_ArenaFrameVsFloor)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
