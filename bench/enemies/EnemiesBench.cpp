// What the enemies cost per simulated second, beside what Detour's crowd costs for the same
// agents, measured in the same run.
//
// A flat 200 x 200 m level with a block grid, a car driving a 12 m circle, and N enemies (two
// brawlers to a gunner, as the arena's list has them) chasing it. The engine runs the real
// frames. Each simulated second, the enemies' own steps are timed as the frame runs them: 60
// measuring steps, 50 physics-step decisions and 10 move steps per enemy. The gunners' line casts
// in those steps are Bullet's work: the same casts are timed on their own and taken out. Then the
// same agents are copied into a bare dtCrowd and its update is timed over the same 60 frames.
//
// A bare engine, as the game runs it (a test world would keep a copy of every log line).
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "AllocationCounter.h"
#include "enemies/GunnerAI.h"
#include "enemies/MeleeAI.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/data/Assets.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/pool/EntityPool.h"
#include "platform/audio/AudioListener.h"
#include "platform/physics/Physics.h"

namespace gw {

// The car's stand-in: takes the strikes and shots without a screen to show them on.
class BenchTarget : public Component {
  GW_COMPONENT(BenchTarget, Component)
  int taken = 0;
  void ApplyDamage(int damage) { taken += damage; }
  static void Reflect(TypeBuilder<BenchTarget>& t) { t.Methods<&BenchTarget::ApplyDamage>(); }
};
GW_REGISTER(BenchTarget)

namespace {

constexpr float kDt = 1.0f / 60.0f;
// This thread's CPU time: other work on a shared machine does not land in the figures.
struct Clock {
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
};

Mat4 Box(Vec3 c, Vec3 s) { return glm::scale(glm::translate(Mat4(1.0f), c), s); }

// The engine the game runs, headless, with no sound card or display touched.
std::unique_ptr<Engine> MakeEngine() {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  EngineOptions o;
  o.headless = true;
  return std::make_unique<Engine>(o);
}

struct Arena {
  std::unique_ptr<Engine> engine = MakeEngine();
  Scene& scene = engine->scene();
  Entity* car = nullptr;
  std::vector<MeleeAI*> melee;
  std::vector<GunnerAI*> gunners;
  int frame = 0;

  explicit Arena(int n) {
    RegisterPlatformTypes();
    RegisterGameTypes();
    RegisterTypes<BenchTarget>();
    auto& nav = engine->GetSystem<NavMeshSystem>();
    NavGeometry g;
    g.AddBox(Box({0, -0.5f, 0}, {200, 1, 200}));
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        g.AddBox(Box({-60.0f + 40.0f * static_cast<float>(i), 1.5f, -60.0f + 40.0f * static_cast<float>(j)}, {6, 3, 6}));
    nav.AddExtraGeometry(g);
    nav.EnsureMesh();
    Entity* ground = scene.CreateEntity("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    car = scene.CreateEntity("Car");
    car->tag = "Player";
    auto* box = car->AddComponent<BoxCollider>();
    box->center = Vec3(0, 0.75f, 0);
    box->size = Vec3(2, 1.5f, 4);
    car->AddComponent<BenchTarget>();
    scene.CreateEntity("Listener")->AddComponent<AudioListener>();  // the camera's, in the game
    Entity& brawler = *engine->assets().FindTemplate("MeleeEnemy");
    Entity& gunner = *engine->assets().FindTemplate("GunnerEnemy");
    for (int i = 0; i < n; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
      float r = 20.0f + 40.0f * static_cast<float>((i * 7) % 11) / 10.0f;
      Vec3 at(r * std::cos(a), 0, r * std::sin(a));
      Entity* e = EntityPool::Spawn(i % 3 == 2 ? gunner : brawler, at, math::Identity());
      if (auto* m = e->GetComponent<MeleeAI>()) {
        m->SetTarget(car);
        melee.push_back(m);
      } else if (auto* gnr = e->GetComponent<GunnerAI>()) {
        gnr->SetTarget(car);
        gunners.push_back(gnr);
      }
    }
  }

  // One real frame, with the car on its circle.
  void Step() {
    float t = static_cast<float>(frame++) * kDt;
    car->transform().SetPositionAndRotation({12 * std::cos(t / 3), 0, 12 * std::sin(t / 3)}, math::Euler(0, -t / 3 * 57.3f, 0));
    engine->Step();
  }

  // The enemies' own steps of one simulated second, as the frame calls them: a measuring step
  // each frame, a decision each physics step (50 a second), a move step each 0.1 s. Each move
  // step books its successor; the booking is put back as the frame had it afterwards (untimed).
  double bulletCasts = 0;  // seconds of the last TimeOwnSecond spent in the gunners' line casts

  double TimeOwnSecond() {
    double total = 0;
    bulletCasts = 0;
    int fixedDue = 0;
    for (int f = 0; f < 60; ++f) {
      Step();
      fixedDue += 50;
      auto t0 = Clock::now();
      for (MeleeAI* m : melee) m->Update();
      for (GunnerAI* g : gunners) g->Update();
      for (; fixedDue >= 60; fixedDue -= 60) {
        for (MeleeAI* m : melee) m->FixedUpdate();
        for (GunnerAI* g : gunners) g->FixedUpdate();
      }
      bool move = f % 6 == 0;
      if (move) {
        for (MeleeAI* m : melee) m->AiMove();
        for (GunnerAI* g : gunners) g->AiMove();
      }
      total += (Clock::now() - t0);
      // The casts the measuring step made, once more on their own: Bullet's share of the above.
      auto c0 = Clock::now();
      for (GunnerAI* g : gunners)
        if (g->distance <= g->attackRange)
          benchmark::DoNotOptimize(Physics::Linecast(g->transform().position(),
                                                     g->targetTransform->position() + Vec3(0, 1, 0), cast, g->lMask));
      bulletCasts += (Clock::now() - c0);
      if (move) {
        for (MeleeAI* m : melee) m->CancelInvoke("AiMove"), m->Invoke("AiMove", 0.1f);
        for (GunnerAI* g : gunners) g->CancelInvoke("AiMove"), g->Invoke("AiMove", 0.1f);
      }
    }
    return total;
  }
  RaycastHit cast;

  // Detour's crowd update of the same agents, where they stand now, over 60 frames.
  double TimeDetourSecond() {
    auto& nav = engine->GetSystem<NavMeshSystem>();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(nav.crowd().capacity(), 2.0f, nav.mesh());
    NavCrowd::ConfigureAvoidance(*crowd);
    auto add = [&](NavMeshAgent* a) {
      const dtCrowdAgent* ours = a ? nav.crowd().agent(a->handle()) : nullptr;
      if (!ours) return;
      int idx = crowd->addAgent(ours->npos, &ours->params);
      crowd->requestMoveTarget(idx, ours->targetRef, ours->targetPos);
    };
    for (MeleeAI* m : melee) add(m->navAgent.get());
    for (GunnerAI* g : gunners) add(g->navAgent.get());
    auto t0 = Clock::now();
    for (int f = 0; f < 60; ++f) crowd->update(kDt, nullptr);
    double total = (Clock::now() - t0);
    dtFreeCrowd(crowd);
    return total;
  }
};

// Manual time is the enemies' own cost per simulated second; the counters set Detour's crowd
// update beside it, from the same run.
void BM_EnemiesPerSimulatedSecond(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Arena arena(n);
  for (int f = 0; f < 180; ++f) arena.Step();  // everyone placed, set up and walking
  double ours = 0, casts = 0, detour = 0;
  for (auto _ : state) {
    double o = arena.TimeOwnSecond() - arena.bulletCasts;
    double d = arena.TimeDetourSecond();
    ours += o;
    casts += arena.bulletCasts;
    detour += d;
    state.SetIterationTime(o);
  }
  double secs = static_cast<double>(state.iterations());
  state.counters["enemies"] = static_cast<double>(arena.melee.size() + arena.gunners.size());
  state.counters["ours_us_per_s"] = ours / secs * 1e6;
  state.counters["bullet_casts_us_per_s"] = casts / secs * 1e6;
  state.counters["detour_us_per_s"] = detour / secs * 1e6;
  state.counters["ours_over_detour"] = ours / detour;
  state.counters["ours_us_per_enemy_s"] = ours / secs * 1e6 / n;
}

// Steady play with 15 enemies: the minute after the first twenty seconds (everyone set up, the
// first alerts over, every sound source's one-shot list grown to its largest overlap).
void BM_SteadyPlayAllocations(benchmark::State& state) {
  Arena arena(static_cast<int>(state.range(0)));
  for (int f = 0; f < 1200; ++f) arena.Step();
  long frames = 0;
  long before = bench::AllocationCount();
  for (auto _ : state) {
    arena.Step();
    ++frames;
  }
  state.counters["allocations_per_frame"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}

}  // namespace

BENCHMARK(BM_EnemiesPerSimulatedSecond)->Arg(15)->Arg(60)->Arg(240)->Iterations(10)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyPlayAllocations)->Arg(15)->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace gw

BENCHMARK_MAIN();
