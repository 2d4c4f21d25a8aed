// Combat's hot paths. A machine-gun shot (spread, sphere cast, impact from the pool, "GetDamage"
// to the enemy, the impact back to its pool) should cost at most twice the bare sphere cast it
// makes, measured here in the same scene; ten barrels in a row should go off in under 1 ms; and a
// frame of held fire should not reach the heap once the pools are warm.
#include <benchmark/benchmark.h>

#include <vector>

#include "combat/ExplosiveBarrel.h"
#include "combat/Weapon.h"
#include "combat/WeaponEffects.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "pools/PoolsManager.h"
#include "session/GameBalance.h"
#include "session/GuiManager.h"
#include "platform/ui/Text.h"
#include "AllocationCounter.h"
#include "support/World.h"
#include "vehicle/SharedHoldButtonAxis.h"

namespace gw {
namespace {

// Counts the hits it takes, as an enemy's health would.
class Target final : public Component {
  GW_COMPONENT(Target, Component)
  int hits = 0;
  void GetDamage(int) { ++hits; }
  static void Reflect(TypeBuilder<Target>& t) { t.Methods<&Target::GetDamage>(); }
};
GW_REGISTER(Target)

// A gun on a stand 20 m from an enemy, with the impact pools of the arena filled.
struct Range {
  Range() {
    RegisterPlatformTypes();
    RegisterGameTypes();
    Log::SetQuiet(true);
    Entity* ground = world.CreateEntity("Ground");
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);
    GameBalance* balance = world.CreateEntity("Balance")->AddComponent<GameBalance>();
    balance->weaponBalanceMachinegun.weaponStartBullets = 1 << 30;
    Entity* gui = world.CreateEntity("Gui");
    gui->SetActive(false);
    gui->AddComponent<GuiManager>()->labelB = world.CreateEntity("labelB")->AddComponent<Text>();
    gui->SetActive(true);
    Entity* enemy = world.CreateEntity("Enemy");
    enemy->tag = "Enemy";
    enemy->transform().SetPosition(Vec3(0, 1, 20));
    enemy->AddComponent<CapsuleCollider>();
    target = enemy->AddComponent<Target>();
    Entity* pools = world.CreateEntity("Pools");
    pools->SetActive(false);
    PoolsManager* registry = pools->AddComponent<PoolsManager>();
    for (const char* name : {"ImpactFlesh", "ImpactMetal", "ImpactMetal10"}) {
      Pool p(world.engine().assets().FindTemplate(name));
      p.size = 64;
      registry->pools.push_back(p);
    }
    pools->SetActive(true);
    Entity* g = world.CreateEntity("Gun");
    g->SetActive(false);
    g->transform().SetPosition(Vec3(0, 1.5f, 0));
    Entity* muzzle = world.CreateEntity("Muzzle", &g->transform());
    muzzle->transform().SetLocalPosition(Vec3(0, 0, 5));
    gun = g->AddComponent<Weapon>();
    gun->shootPoint = &muzzle->transform();
    gun->bulletAim = 0.3f;
    gun->particleHit = world.engine().assets().FindTemplate("ImpactFlesh");
    gun->metalHit = world.engine().assets().FindTemplate("ImpactMetal");
    g->SetActive(true);
    world.Step(2);
  }
  ~Range() { Log::SetQuiet(false); }
  testing::World world;
  Weapon* gun = nullptr;
  Target* target = nullptr;
};

// The floor: the sphere cast of a shot, with the same spread draw and nothing else.
void BM_BareSphereCast(benchmark::State& state) {
  Range r;
  Transform& from = *r.gun->fixedShootPoint;
  RaycastHit hit;
  int hits = 0;
  for (auto _ : state) {
    const float x = Random::Range(-Weapon::tochnost, Weapon::tochnost);
    const float y = Random::Range(-Weapon::tochnost / 3, Weapon::tochnost / 3);
    hits += Physics::SphereCast(from.position(), 0.3f, from.TransformDirection(Vec3(x, y, 1)), hit, 50.0f) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareSphereCast);

// One machine-gun shot and the return of its impact to the pool (a DespawnIn does that later in
// play; here it keeps the pool warm).
void BM_MachineGunShot(benchmark::State& state) {
  Range r;
  Pool& flesh = *(*PoolsManager::Instance())["ImpactFlesh"];
  int n = 0;
  for (auto _ : state) {
    r.gun->CreateRaycastBullet();
    if (!flesh.spawned.empty()) PoolsManager::Despawn(flesh.spawned.front().get());
    // The frame's own work on what the shot changed (enable steps, lists) happens in frames.
    if (++n % 16 == 0) {
      state.PauseTiming();
      r.world.Step();
      state.ResumeTiming();
    }
  }
  state.counters["hit_rate"] = static_cast<double>(r.target->hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MachineGunShot);

// Whole frames with the fire button held and a cycle as short as a frame, so that every frame
// or every other fires: the heap allocations per shot once the pools are warm.
void BM_FiringFrame(benchmark::State& state) {
  Range r;
  r.gun->fireSpeed = 0;
  SharedHoldButtonAxis::pressing = true;
  r.world.Step(300);  // warm: every pooled clone, routine frame and label has been used once
  const int firstHits = r.target->hits;
  const long firstAllocs = bench::AllocationCount();
  for (auto _ : state) {
    r.world.Step();
    PoolsManager::DespawnAll();
  }
  const long allocs = bench::AllocationCount() - firstAllocs;
  const int shots = r.target->hits - firstHits;
  SharedHoldButtonAxis::pressing = false;
  state.counters["shots"] = shots;
  state.counters["allocs_per_shot"] = shots ? static_cast<double>(allocs) / shots : 0;
}
BENCHMARK(BM_FiringFrame);

// The same frames with the button released: what a frame costs without the shot.
void BM_IdleFrame(benchmark::State& state) {
  Range r;
  r.world.Step(300);
  for (auto _ : state) {
    r.world.Step();
    PoolsManager::DespawnAll();
  }
}
BENCHMARK(BM_IdleFrame);

// Ten barrels 3 m apart; the first is shot and the rest go off inside its call.
void BM_BarrelChain10(benchmark::State& state) {
  Range r;
  std::vector<ExplosiveBarrel*> row;
  for (int i = 0; i < 10; ++i) {
    Entity* e = r.world.CreateEntity("Barrel");
    e->tag = "Bochka";
    e->transform().SetPosition(Vec3(40 + 3.0f * static_cast<float>(i), 0.6f, 40));
    e->AddComponent<CapsuleCollider>()->radius = 0.4f;
    row.push_back(e->AddComponent<ExplosiveBarrel>());
  }
  r.world.Step();
  int exploded = 0;
  for (auto _ : state) {
    row.front()->GetDamage(10);
    state.PauseTiming();
    for (ExplosiveBarrel* b : row) {
      exploded += b->isBoo ? 1 : 0;
      b->isBoo = false;
      b->health = 10;
      b->GetComponent<CapsuleCollider>()->SetEnabled(true);
    }
    // Each chain queues its barrels for removal 3 s on; the queue grows with the iterations,
    // which is why the run is held to a fixed count.
    state.ResumeTiming();
  }
  state.counters["exploded_per_chain"] = static_cast<double>(exploded) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BarrelChain10)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
