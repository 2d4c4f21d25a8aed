// Spawning and despawning: the arena spawner's rules and caps (and two minutes of the real arena),
// zones, despawners, the spawn manager's random point, and enemies reused through the pool.
#include <gtest/gtest.h>

#include <cmath>

#include "combat/PlayerHealth.h"
#include "enemies/AIDespawner.h"
#include "enemies/ArenaSpawner.h"
#include "enemies/GunnerAI.h"
#include "enemies/MeleeAI.h"
#include "enemies/SpawnManager.h"
#include "enemies/ZoneActivator.h"
#include "EnemyFixture.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "scenery/DoorAnimator.h"
#include "session/GameManager.h"

namespace gw::testing {
namespace {

class Spawning : public EnemyLevel {
 protected:
  void SetUp() override {
    EnemyLevel::SetUp();
    Entity* cam = world.CreateEntity("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 20, -30});
    cam->transform().LookAt(Vec3(0));
    camera = cam->AddComponent<Camera>();
    Entity* s = world.CreateEntity("Spawner");
    s->SetActive(false);
    spawner = s->AddComponent<ArenaSpawner>();
    spawner->aiList = {&Template("MeleeEnemy")};
    spawner->widthThresold = {100, 900};
    spawner->heightThresold = {50, 600};
    s->SetActive(true);
    world.Step();
    spawner->CancelInvoke();  // the tests call the attempts themselves
  }
  // A spawn point under its door, standing on the ground where the screen point (x, y) looks.
  Transform* PointAtScreen(float x, float y) {
    Ray ray = camera->ScreenPointToRay(Vec2(x, y));
    Vec3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
    Entity* door = world.CreateEntity("Door");
    door->AddComponent<DoorAnimator>();
    Entity* point = world.CreateEntity("SpawnPoint", &door->transform());
    point->transform().SetPosition(ground);
    return &point->transform();
  }
  int Attempt() {
    int before = ArenaSpawner::aiC;
    spawner->SpawnAI();
    return ArenaSpawner::aiC - before;
  }
  Camera* camera = nullptr;
  ArenaSpawner* spawner = nullptr;
};

TEST_F(Spawning, PointsInsideThePixelBandsAreSkipped) {
  struct Row {
    float x, y;
    int spawned;
  };
  const Row rows[] = {{500, 300, 0}, {950, 300, 1}, {500, 20, 1}, {890, 590, 0}};
  for (const Row& r : rows) {
    spawner->pointList = {PointAtScreen(r.x, r.y)};
    spawner->r = -1;
    EXPECT_EQ(Attempt(), r.spawned) << "(" << r.x << ", " << r.y << ")";
  }
}

TEST_F(Spawning, NeedsTheMeshWithin10mAndOpensTheDoor) {
  Transform* point = PointAtScreen(1000, 300);
  spawner->pointList = {point};
  point->SetPosition(point->position() + Vec3(0, 12, 0));
  EXPECT_EQ(Attempt(), 0) << "12 m above the mesh";
  point->SetPosition(point->position() - Vec3(0, 12, 0));
  spawner->r = -1;
  EXPECT_EQ(Attempt(), 1);
  EXPECT_TRUE(point->GetComponentInParent<DoorAnimator>()->doorAnim);
}

TEST_F(Spawning, SameDoorTwiceRunningIsDropped) {
  spawner->pointList = {PointAtScreen(1100, 300), PointAtScreen(-100, 300)};
  spawner->maxAI = 1000;
  int spawned = 0;
  for (int i = 0; i < 200; ++i) spawned += Attempt();
  EXPECT_GT(spawned, 70);
  EXPECT_LT(spawned, 130) << "about half the draws repeat the last door";
}

TEST_F(Spawning, CapOfEnemiesAliveMakesRoomAfterADeath) {
  spawner->pointList = {PointAtScreen(1100, 300), PointAtScreen(-100, 300), PointAtScreen(1100, 650)};
  for (int i = 0; i < 100 && ArenaSpawner::aiC < 15; ++i) Attempt();
  ASSERT_EQ(static_cast<int>(ArenaSpawner::aiC), 15);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Attempt(), 0);
  FindObjectOfType<MeleeAI>()->GetDamage(1000);
  EXPECT_EQ(static_cast<int>(ArenaSpawner::aiC), 14);
  int spawned = 0;
  for (int i = 0; i < 10 && !spawned; ++i) spawned = Attempt();
  EXPECT_EQ(spawned, 1);
}

TEST_F(Spawning, CratesUpToTheirCap) {
  Entity* crate = world.CreateEntity("Crate");
  world.scene().AdoptTemplate(crate);
  spawner->boxList = {crate};
  spawner->boxPointList = {PointAtScreen(200, 200), PointAtScreen(800, 200), PointAtScreen(400, 500)};
  for (int i = 0; i < 50; ++i) spawner->SpawnBox();
  EXPECT_EQ(static_cast<int>(ArenaSpawner::boxC), 2);
  --ArenaSpawner::boxC;  // a crate picked up
  for (int i = 0; i < 50 && ArenaSpawner::boxC < 2; ++i) spawner->SpawnBox();
  EXPECT_EQ(static_cast<int>(ArenaSpawner::boxC), 2);
}

// Zones fire strictly inside the spawn distance, tested once a second; the enemy they make
// carries the zone's death callback and lowers the shared count like any other.
TEST_F(Spawning, ZoneFiresInsideTheSpawnDistance) {
  struct Row {
    float distance;
    bool fires;
  };
  const Row rows[] = {{49, true}, {50, false}};
  for (const Row& r : rows) {
    Entity* zone = world.CreateEntity("Zone");
    zone->SetActive(false);
    zone->transform().SetPosition({r.distance, 0, 0});
    auto* z = zone->AddComponent<ZoneActivator>();
    z->zList = {&Template("MeleeEnemy")};
    int died = 0;
    z->SetStartOnDie([&died] { ++died; });
    zone->SetActive(true);
    Ref<Entity> held = zone;
    world.RunSeconds(1.1);
    EXPECT_EQ(held == nullptr, r.fires) << r.distance << " m";
    if (!r.fires) continue;
    auto made = FindObjectsOfType<MeleeAI>();
    ASSERT_EQ(made.size(), 1u);
    ArenaSpawner::aiC = 3;
    made[0]->GetDamage(1000);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(static_cast<int>(ArenaSpawner::aiC), 2);
  }
}

// Zones and despawners start with the level, while the car may still be parked on the start
// screen: they find it once it is out.
TEST_F(Spawning, ZoneWaitsForTheCarToComeOut) {
  car->SetActive(false);
  Entity* zone = world.CreateEntity("Zone");
  zone->transform().SetPosition({10, 0, 0});
  zone->AddComponent<ZoneActivator>()->zList = {&Template("MeleeEnemy")};
  Ref<Entity> held = zone;
  world.RunSeconds(2);
  EXPECT_TRUE(held);
  car->SetActive(true);
  world.RunSeconds(1.1);
  EXPECT_FALSE(held);
}

TEST_F(Spawning, DespawnerParksABrawlerUntilTheCarComesNear) {
  Entity* e = world.scene().Instantiate(Template("MeleeEnemy"), Vec3(0, 0, 80), math::Identity());
  Entity* d = world.CreateEntity("Despawner", &e->transform());
  d->AddComponent<AIDespawner>();
  world.Step();
  EXPECT_FALSE(e->activeSelf());
  world.RunSeconds(3);
  EXPECT_FALSE(e->activeSelf());
  car->transform().SetPosition({0, 0, 35});
  world.RunSeconds(1.1);
  EXPECT_TRUE(e->activeInHierarchy());
  EXPECT_FALSE(d->activeSelf());
  EXPECT_TRUE(e->GetComponent<MeleeAI>()->setAI);
}

TEST_F(Spawning, RandomPointIsAtLeast3mAwayAndRefusesTooSmallASpread) {
  Entity* m = world.CreateEntity("SpawnManager");
  auto* sm = m->AddComponent<SpawnManager>();
  for (int i = 0; i < 2000; ++i) {
    Vec3 p = sm->RandomV3(10);
    ASSERT_GE(std::fabs(p.x) + std::fabs(p.z), 3.0f);
    ASSERT_LE(std::fabs(p.x), 10.0f);
    ASSERT_EQ(p.y, -2.0f);
  }
  // Below 1.5 no draw can ever reach 3 m: the call used to spin for ever.
  world.ExpectErrors({"RandomV3"});
  EXPECT_EQ(sm->RandomV3(1.0f), Vec3(0));
  EXPECT_EQ(SpawnManager::instance.get(), sm);
}

// Parked while its own routine and deferred calls were pending, an enemy comes back clean: full
// health, the car as its target, one still body, a collider, an agent, the living layer.
TEST_F(Spawning, ReusedEnemyComesBackCleanThreeTimes) {
  auto* body = car->AddComponent<Rigidbody>();
  body->useGravity = false;
  auto* ram = car->AddComponent<CarCollision>();
  ram->playerRigid = body;
  Entity* first = nullptr;
  for (int life = 0; life < 4; ++life) {
    MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {life * 3.0f, 0, 20});
    if (!first) first = &ai->entity();
    ASSERT_EQ(&ai->entity(), first) << "life " << life << " reuses the parked clone";
    EXPECT_EQ(ai->aiHealth, 100);
    EXPECT_EQ(ai->aiTarget.get(), car);
    EXPECT_FALSE(ai->startDestroy);
    std::vector<Rigidbody*> bodies;
    ai->entity().GetComponents(bodies);
    EXPECT_EQ(bodies.size(), 1u);
    EXPECT_EQ(ai->rb.get(), bodies.empty() ? nullptr : bodies[0]);
    EXPECT_EQ(ai->entity().layer(), 15);
    EXPECT_TRUE(ai->GetComponent<CapsuleCollider>()->enabled());
    EXPECT_TRUE(ai->navAgent->enabled());
    world.Step(3);
    // This life ends in a different way each time, with something of its own still pending.
    body->SetVelocity({0, 0, 2});
    ai->GetCollisinDamage(true);  // a ramming repetition booked
    if (life % 2 == 0) ai->GetDamage(150);  // dying: its 2.5 s wait is running
    world.Step(2);
    EntityPool::Despawn(&ai->entity(), 0);
    world.Step();
    EXPECT_FALSE(ai->entity().activeSelf());
    world.RunSeconds(3);  // anything left pending would run into the parked enemy now
  }
}

// Two minutes of the real arena with a car that cannot die and no one shooting: the spawner tries
// every 3 s from 1 s on, fills up to 15 and stays there, and no enemy appears inside the view.
TEST(ArenaSpawnerInPlay, CapsAndTimingOverTwoMinutes) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  World world;
  GameManager::startGame = true;
  world.LoadScene("arena");
  const double start = Time::time();  // the spawner starts in the first frame
  world.Step();
  PlayerHealth::instance()->unlimHealth = true;
  ASSERT_NE(FindObjectOfType<ArenaSpawner>(), nullptr);
  Camera* cam = Camera::main();
  int last = ArenaSpawner::aiC;
  int spawns = 0, maxAlive = 0;
  double firstAttempt = 0;
  std::vector<const Entity*> seen;
  while (Time::time() - start < 120) {
    world.Step();
    int now = ArenaSpawner::aiC;
    maxAlive = std::max(maxAlive, now);
    ASSERT_LE(now, 15);
    if (now == last) continue;
    ASSERT_EQ(now, last + 1);
    ++spawns;
    double since = Time::time() - start;
    // Attempts fall at 1 s and every 3 s after, each landing on the first frame due.
    if (spawns == 1) firstAttempt = since;
    double phase = std::fmod(since - firstAttempt + 0.5 / 60, 3.0);
    EXPECT_LT(phase, 1.0 / 60) << "spawned at " << since << " s, not on a 3 s attempt";
    // The enemy that just came out of its door.
    std::vector<Entity*> all;
    for (MeleeAI* m : FindObjectsOfType<MeleeAI>()) all.push_back(&m->entity());
    for (GunnerAI* g : FindObjectsOfType<GunnerAI>()) all.push_back(&g->entity());
    for (Entity* e : all) {
      if (std::find(seen.begin(), seen.end(), e) != seen.end()) continue;
      if (e->transform().parent()) continue;  // the parked brawlers of the level
      seen.push_back(e);
      Vec3 v = cam->WorldToViewportPoint(e->transform().position());
      EXPECT_FALSE(v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1)
          << e->name << " appeared in view at " << since << " s";
    }
    last = now;
  }
  EXPECT_NEAR(std::fmod(firstAttempt - 1.0, 3.0), 0.0, 3.0 / 60) << "the first attempt comes 1 s in";
  EXPECT_EQ(maxAlive, 15);
  EXPECT_EQ(spawns, 15);
  EXPECT_EQ(static_cast<int>(seen.size()), 15);
}

}  // namespace
}  // namespace gw::testing
