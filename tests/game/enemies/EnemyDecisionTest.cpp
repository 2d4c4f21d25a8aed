// The enemies' decisions, case by case: distance bands and the stop hysteresis, when a strike
// lands, hits and ramming, the gunner's line of fire and its accuracy under a fixed seed.
#include <gtest/gtest.h>

#include "enemies/GunnerAI.h"
#include "enemies/HitFlash.h"
#include "enemies/MeleeAI.h"
#include "EnemyFixture.h"
#include "platform/animation/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "pools/PoolsManager.h"

namespace gw::testing {

GW_REGISTER(DamageCounter)

namespace {

using MeleeDecisions = EnemyLevel;

// The speed the physics step leaves while the enemy is in reach, for a sequence of striking
// distances: it stops at 0.5 m and walks on only beyond 0.7 m.
TEST_F(MeleeDecisions, StopDistanceHasHysteresis) {
  MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 10});
  ai->setAI = true;
  ai->canAttack = true;
  ai->getDamage = true;  // a running hit reaction: no new attack, no follow, only the stop rule
  struct Row {
    float distanceToObstacle;
    float speed;
  };
  const float walk = ai->aiSpeed;
  const Row rows[] = {{1.0f, walk}, {0.5f, 0}, {0.6f, 0}, {0.7f, 0}, {0.71f, walk}, {0.6f, walk}, {0.49f, 0}};
  for (const Row& r : rows) {
    ai->distanceToObstacle = r.distanceToObstacle;
    ai->FixedUpdate();
    EXPECT_FLOAT_EQ(ai->setSpeed, r.speed) << "at " << r.distanceToObstacle << " m";
  }
}

// SetSpeed writes the agent only on a change of 0.1 or more (melee) or more than 0.1 (gunner).
TEST_F(MeleeDecisions, SpeedChangesOnlyByATenth) {
  MeleeAI* melee = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 20});
  GunnerAI* gunner = Spawn<GunnerAI>("GunnerEnemy", {10, 0, 20});
  struct Row {
    float from, to;
    bool meleeWrites, gunnerWrites;
  };
  // From 0 the step is the value itself, so 0.1 is exactly on the boundary.
  const Row rows[] = {{0, 0.05f, false, false}, {0, 0.1f, true, false}, {0, 0.15f, true, true}, {2, 1.5f, true, true}};
  for (const Row& r : rows) {
    melee->setSpeed = gunner->setSpeed = r.from;
    melee->navAgent->speed = gunner->navAgent->speed = r.from;
    melee->SetSpeed(r.to);
    gunner->SetSpeed(r.to);
    EXPECT_EQ(melee->navAgent->speed == r.to, r.meleeWrites) << r.from << " -> " << r.to;
    EXPECT_EQ(gunner->navAgent->speed == r.to, r.gunnerWrites) << r.from << " -> " << r.to;
  }
}

// Standing at a distance from the car's side: beyond preAttackRange nothing is measured against
// the bounds; within it the reach decides.
TEST_F(MeleeDecisions, DistanceBandsDecideReach) {
  MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 30});
  ai->navAgent->SetEnabled(false);  // hold it where the test puts it
  struct Row {
    float z;  // the enemy faces +z; the car's front face is at z = 2
    bool canAttack;
  };
  // Striking point 0.45 m ahead of the root; reach 1.5 m, preAttackRange 5.
  const Row rows[] = {{-10, false}, {-4.5f, false}, {-2.4f, false}, {-1.2f, true}, {1.0f, true}};
  for (const Row& r : rows) {
    ai->transform().SetPosition({0, 0, r.z - 2.0f + 0.0f});
    world.Step();
    EXPECT_EQ(ai->canAttack, r.canAttack) << "root at z " << r.z - 2.0f;
  }
  ai->transform().SetPosition({0, 0, -12});
  ai->distanceToObstacle = 0.3f;
  world.Step();
  EXPECT_FALSE(ai->canAttack);
  EXPECT_FLOAT_EQ(ai->distanceToObstacle, 0.3f) << "not measured beyond preAttackRange";
}

// The strike lands on the animation event if the target is still within reach + 0.2 m and no
// hit reaction cut the swing.
TEST_F(MeleeDecisions, StrikeLandsWithinReachPlusAFifth) {
  MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 30});
  ai->attackRange = 2;
  struct Row {
    float distanceToObstacle;
    bool getDamage;
    int hits;
  };
  const Row rows[] = {{1.0f, false, 1}, {2.1f, false, 1}, {2.2f, false, 1}, {2.25f, false, 0}, {1.0f, true, 0}};
  for (const Row& r : rows) {
    counter->hits = 0;
    ai->attacking = true;
    ai->distanceToObstacle = r.distanceToObstacle;
    ai->getDamage = r.getDamage;
    ai->AAttack();
    EXPECT_EQ(counter->hits, r.hits) << r.distanceToObstacle << " m, reacting " << r.getDamage;
    EXPECT_FALSE(ai->attacking);
    EXPECT_FALSE(ai->getDamage);
  }
  EXPECT_EQ(counter->total, ai->aiDamage * 3);
}

TEST_F(MeleeDecisions, HitsSlowAndReactOnceThenKill) {
  MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 30});
  int hits = 0, deaths = 0;
  ai->onHit.AddListener([&] { ++hits; });
  ai->onDie.AddListener([&] { ++deaths; });
  ArenaSpawner::aiC = 1;
  ai->GetDamage(30);
  EXPECT_EQ(ai->aiHealth, 70);
  EXPECT_FLOAT_EQ(ai->setSpeed, ai->aiSpeed * 0.5f);
  EXPECT_TRUE(ai->anim->GetTrigger("d"));
  ai->anim->ResetTrigger("d");
  ai->GetDamage(30);
  EXPECT_EQ(ai->aiHealth, 40);
  EXPECT_FALSE(ai->anim->GetTrigger("d")) << "a hit during the reaction does not restart it";
  EXPECT_EQ(hits, 2);
  ai->GetDamage(100);
  EXPECT_TRUE(ai->startDestroy);
  EXPECT_EQ(ai->anim->GetInteger("a"), 5);
  EXPECT_EQ(ai->entity().layer(), 2);
  EXPECT_EQ(static_cast<int>(ArenaSpawner::aiC), 0);
  EXPECT_EQ(deaths, 1);
  ai->GetDamage(10);
  EXPECT_EQ(ai->aiHealth, -60) << "a dead melee enemy ignores hits";
}

// A hit that leaves the enemy alive tints its body for a moment (the template wires onHit to the
// flash); a flash cut short by parking leaves no tint behind.
TEST_F(MeleeDecisions, HitFlashesTheBody) {
  MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 30});
  auto* torso = ai->transform().Find("Model/Hips/Spine/TorsoBox")->entity().GetComponent<Renderer>();
  const Color own = torso->material()->color();
  auto* flash = ai->GetComponent<HitFlash>();
  ai->GetDamage(10);
  EXPECT_EQ(torso->material()->color(), flash->flashColor);
  world.RunSeconds(0.2);
  EXPECT_EQ(torso->material()->color(), own);
  ai->GetDamage(10);
  ai->entity().SetActive(false);
  EXPECT_EQ(torso->material()->color(), own);
}

// A car pushing at a steady speed: double damage at contact, single every 0.15 s after.
TEST_F(MeleeDecisions, RammingDoubleFirstBlowThenEvery015s) {
  auto* body = car->AddComponent<Rigidbody>();
  body->useGravity = false;
  body->isKinematic = false;
  auto* ram = car->AddComponent<CarCollision>();
  ram->playerRigid = body;
  ram->playerRigidTransform = &car->transform();
  ram->collisionDamage = 1;
  MeleeAI* ai = Spawn<MeleeAI>("MeleeEnemy", {0, 0, 30});
  ai->collisionDamageScript = ram;
  body->SetVelocity({0, 0, 7});  // 7 m/s forward: 7 a blow
  ai->GetCollisinDamage(true);
  EXPECT_EQ(ai->aiHealth, 86);
  body->SetVelocity({0, 0, 7});
  world.Step(9);
  EXPECT_EQ(ai->aiHealth, 79);
  body->SetVelocity({0, 0, 7});
  world.Step(9);
  EXPECT_EQ(ai->aiHealth, 72);
  ai->GetCollisinDamage(false);
  world.Step(30);
  EXPECT_EQ(ai->aiHealth, 72);
  // Slower than the threshold at contact: no first blow, but the repetition runs.
  body->SetVelocity({0, 0, 2});
  ai->GetCollisinDamage(true);
  EXPECT_EQ(ai->aiHealth, 72);
  EXPECT_TRUE(ai->IsInvoking("StartCollisionDamage"));
}

using GunnerDecisions = EnemyLevel;

// The line of fire: within 15 m with the car first on the line.
TEST_F(GunnerDecisions, FiresWithin15mOnAClearLine) {
  GunnerAI* ai = Spawn<GunnerAI>("GunnerEnemy", {0, 0, 40});
  ai->navAgent->SetEnabled(false);
  struct Row {
    float distance;
    bool canAttack;
  };
  const Row rows[] = {{15.0f, true}, {15.1f, false}, {8.0f, true}, {30.0f, false}};
  for (const Row& r : rows) {
    // Along x from the car's origin, level with it, so `distance` is exactly r.distance.
    ai->transform().SetPosition({r.distance, 0, 0});
    world.Step();
    EXPECT_EQ(ai->canAttack, r.canAttack) << r.distance << " m";
  }
  // Another enemy in the way: no line of fire, the gunner walks on.
  Entity* other = world.CreateEntity("OtherEnemy");
  other->tag = "Enemy";
  other->transform().SetPosition({4, 1.2f, 0});
  other->AddComponent<BoxCollider>()->size = Vec3(0.6f, 2, 0.6f);
  ai->transform().SetPosition({8, 0, 0});
  world.Step();
  EXPECT_FALSE(ai->canAttack);
}

// Accuracy under a fixed seed: a shot reaches the line cast when a 0..99 draw is at most
// `tochnost`.
TEST_F(GunnerDecisions, AccuracyDraws) {
  GunnerAI* ai = Spawn<GunnerAI>("GunnerEnemy", {6, 0, 0});
  ai->navAgent->SetEnabled(false);
  ai->transform().SetPosition({6, 0, 0});
  world.Step();
  struct Row {
    int tochnost;
    int low, high;  // hits in 2000 shots
  };
  const Row rows[] = {{0, 5, 45}, {70, 1350, 1490}, {100, 2000, 2000}};
  for (const Row& r : rows) {
    ai->tochnost = r.tochnost;
    counter->hits = 0;
    for (int i = 0; i < 2000; ++i) ai->AAttack();
    EXPECT_GE(counter->hits, r.low) << "tochnost " << r.tochnost;
    EXPECT_LE(counter->hits, r.high) << "tochnost " << r.tochnost;
  }
  EXPECT_EQ(counter->total % 5, 0) << "each hit is worth 5";
}

// Each shot shows the muzzle flash from its named pool, also when a hit reaction cancels the
// damage; a hit shows the impact on the surface it struck.
TEST_F(GunnerDecisions, ShotsTakeTheirEffectsFromTheNamedPools) {
  auto pool = [&](const char* name) {
    Entity* t = world.CreateEntity(name);
    world.scene().AdoptTemplate(t);
    Pool* p = PoolsManager::CreatePool(t);
    p->size = 4;
    p->Initialize();
  };
  pool("PistolMuzzleFire");
  pool("ImpactMetalH");
  PoolsManager& registry = *PoolsManager::Instance();  // the list is final now: its entries stay put
  Pool* flashes = registry["PistolMuzzleFire"];
  Pool* impacts = registry["ImpactMetalH"];
  GunnerAI* ai = Spawn<GunnerAI>("GunnerEnemy", {6, 0, 0});
  ai->navAgent->SetEnabled(false);
  ai->transform().SetPosition({6, 0, 0});
  world.Step();
  ai->tochnost = 100;
  ai->AAttack();
  EXPECT_EQ(flashes->spawned.size(), 1u);
  ASSERT_EQ(impacts->spawned.size(), 1u);
  Entity* impact = impacts->spawned[0].get();
  EXPECT_NEAR(impact->transform().position().x, 1.001f, 1e-3f) << "on the car's side, just off it";
  EXPECT_NEAR(glm::dot(impact->transform().up(), Vec3(1, 0, 0)), 1, 1e-3f) << "standing on the struck face";
  ai->getDamage = true;
  ai->AAttack();
  EXPECT_EQ(flashes->spawned.size(), 2u);
  EXPECT_EQ(impacts->spawned.size(), 1u);
  EXPECT_EQ(counter->hits, 1);
}

// Unlike the melee enemy, a dead gunner still takes hits; ramming is ignored once dying.
TEST_F(GunnerDecisions, DeadGunnerTakesHitsButNoRamming) {
  GunnerAI* ai = Spawn<GunnerAI>("GunnerEnemy", {0, 0, 30});
  ai->GetDamage(ai->aiHealth);
  EXPECT_TRUE(ai->startDestroy);
  int left = ai->aiHealth;
  ai->GetDamage(10);
  EXPECT_EQ(ai->aiHealth, left - 10);
  ai->GetCollisinDamage(true);
  EXPECT_FALSE(ai->collisionDamage);
}

}  // namespace
}  // namespace gw::testing
