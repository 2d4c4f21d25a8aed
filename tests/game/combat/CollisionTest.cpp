/*
 * Drives a box-shaped car into things and checks who loses what. The Collisions fixture places the
 * car on CombatRig's ground and starts its health; a test then either calls GetCollisionDamage or
 * HitSound directly, or sets a velocity and runs the simulation until contact. Results show up in
 * EnemyDummy counters, currentHealth and the hit source's volume. In the driving tests positions,
 * speeds and run times belong together: changing one can mean that contact is missed.
 */
#include "CombatRig.h"
#include "combat/CarCollision.h"
#include "combat/DamageTrigger.h"
#include "combat/PlayerHealth.h"
#include "combat/WaterKillZone.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"

namespace gw::testing {
namespace {

// The player car as far as contacts go: a box body tagged "Player" with its health and collision
// handling, standing on the ground.
class Collisions : public CombatRig {
 protected:
  void SetUp() override {
    CombatRig::SetUp();
    mission->collisionDamadeVolume = 10;
    car = world.CreateEntity("Car");
    car->tag = "Player";
    car->transform().SetPosition(Vec3(0, 0.5f, 0));
    car->AddComponent<AudioSource>()->playOnAwake = false;
    body = car->AddComponent<Rigidbody>();
    body->mass = 1000;
    BoxCollider* shell = car->AddComponent<BoxCollider>();
    shell->size = Vec3(1.8f, 1, 4);
    shell->friction = 0;  // the car glides on at the speed a test gives it
    health = car->AddComponent<PlayerHealth>();
    collision = car->AddComponent<CarCollision>();
    collision->carHitSound = Clip("car_hit", 0.8f);
    health->MyStart();
    world.Step();  // before-first-frame set-up
  }
  AudioSource* HitSource() const { return collision->aSource.get(); }

  Entity* car = nullptr;
  Rigidbody* body = nullptr;
  PlayerHealth* health = nullptr;
  CarCollision* collision = nullptr;
};

TEST_F(Collisions, RammingDamageFollowsTheForwardSpeedEitherWay) {
  struct Case {
    Vec3 velocity;
    float perMetrePerSecond;
    int expected;
  };
  // The expected value is the forward speed without its sign times the factor, cut to an integer:
  // 3.5 × 2 = 7 and 10 × 1.5 = 15. No step runs between setting the velocity and asking, so
  // contacts and gravity cannot alter it.
  const Case cases[] = {
      {{0, 0, 3}, 1, 0},      // exactly 3 m/s: nothing
      {{0, 0, 3.5f}, 2, 7},
      {{0, 0, -10}, 1.5f, 15},  // reversing counts the same
      {{12, 0, 0}, 1, 0},     // sideways does not count
      {{2, 0, 8.9f}, 1, 8},   // truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    collision->collisionDamage = c.perMetrePerSecond;
    body->SetVelocity(c.velocity);
    EXPECT_EQ(collision->GetCollisionDamage(), c.expected);
  }
  car->transform().SetRotation(math::Euler(0, 90, 0));  // the car's forward is now world x
  body->SetVelocity(Vec3(12.5f, 0, 0));
  collision->collisionDamage = 1;
  EXPECT_EQ(collision->GetCollisionDamage(), 12);
}

TEST_F(Collisions, HitLoudnessFollowsTheImpactSpeedWithAFloor) {
  struct Case {
    float speed, volume;
  };
  // The volumes follow the speed without its sign / 20, held between 0.5 and 1: 15 gives 0.75, −16
  // gives 0.8, and 4 would give 0.2 but is raised to 0.5.
  for (Case c : {Case{40, 1}, Case{15, 0.75f}, Case{4, 0.5f}, Case{-16, 0.8f}, Case{20, 1}}) {
    SCOPED_TRACE(c.speed);
    collision->HitSound(c.speed);
    EXPECT_FLOAT_EQ(HitSource()->volume, c.volume);
    EXPECT_TRUE(HitSource()->isPlaying());
    world.RunSeconds(0.4);  // past the block
  }
}

TEST_F(Collisions, AHitSoundBlocksOthersFor035Seconds) {
  int started = 0;
  collision->HitSound(15);
  ++started;
  world.RunSeconds(0.2);
  collision->HitSound(40);  // dropped, not queued
  EXPECT_FLOAT_EQ(HitSource()->volume, 0.75f);
  world.RunSeconds(0.2);
  EXPECT_FALSE(collision->startPlaySound);
  collision->HitSound(40);
  ++started;
  EXPECT_FLOAT_EQ(HitSource()->volume, 1);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(HitSource()->clip, collision->carHitSound);
}

TEST_F(Collisions, RammingADummyAt10MetresPerSecondStartsAndEndsItsDamage) {
  // The car's nose is at z 2 and the dummy's near side at z 4.5, so 10 m/s closes the 2.5 m gap in
  // 0.25 s, and the 0.8 s clip is still playing at 0.4 s.
  EnemyDummy* enemy = Enemy(Vec3(0, 0, 5));
  enemy->entity().AddComponent<Rigidbody>()->mass = 80;
  body->SetVelocity(Vec3(0, 0, 10));
  world.RunSeconds(0.4);
  EXPECT_EQ(enemy->rammingStarts, 1);
  EXPECT_TRUE(HitSource()->isPlaying()) << "the impact is heard";
  world.RunSeconds(3);
  EXPECT_GE(enemy->rammingEnds, 1) << "the dummy was knocked away";
  EXPECT_EQ(enemy->rammingEnds, enemy->rammingStarts) << "every start has its end";
}

TEST_F(Collisions, BarrelsTakeFiftyAndMissionEntitiesCostTheCar216) {
  Entity* barrel = world.CreateEntity("Barrel");
  barrel->tag = "Bochka";
  barrel->transform().SetPosition(Vec3(0, 0.6f, 4));
  barrel->AddComponent<BoxCollider>();
  EnemyDummy* counter = barrel->AddComponent<EnemyDummy>();
  health->currentHealth = 400;
  // This is under the 3 m/s at which ramming starts to count, so the 50 does not come from the
  // speed.
  body->SetVelocity(Vec3(0, 0, 1));  // however slow
  world.RunSeconds(2.5);
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(counter->damage, 50);

  Entity* wall = world.CreateEntity("MissionWall");
  wall->tag = "Mission";
  wall->transform().SetPosition(Vec3(0, 0.5f, -4));
  wall->AddComponent<BoxCollider>()->size = Vec3(4, 1, 1);
  world.RunSeconds(0.5);
  // The wall's near face is at z −3.5 and the car's tail at most 4 m from it, less than the 4.5 m
  // covered in 1.5 s. Starting from 400, a result of 184 also shows that touching the barrel cost
  // the car nothing.
  body->SetVelocity(Vec3(0, 0, -3));
  world.RunSeconds(1.5);
  EXPECT_FLOAT_EQ(health->currentHealth, 400 - 216);
}

TEST_F(Collisions, ADamageTriggerHitsEachEnemyOrBarrelOncePerEntry) {
  Entity* zone = world.CreateEntity("Spikes");
  zone->transform().SetPosition(Vec3(10, 1, 0));
  BoxCollider* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(2, 2, 2);
  zone->AddComponent<DamageTrigger>();
  EnemyDummy* enemy = Enemy(Vec3(10, 0.05f, 6));
  Rigidbody* walker = enemy->entity().AddComponent<Rigidbody>();
  walker->freezeRotation = true;
  walker->useGravity = false;
  // The zone's edge is at z 1 and the capsule's radius is 0.5, so the walker enters after 4.5 m,
  // about 1.1 s.
  walker->SetVelocity(Vec3(0, 0, -4));
  world.RunSeconds(1.2);
  EXPECT_EQ(enemy->hits, 1);
  EXPECT_EQ(enemy->damage, 2);
  world.RunSeconds(1);
  EXPECT_EQ(enemy->hits, 1) << "staying inside deals nothing more";
}

TEST_F(Collisions, DrivingIntoWaterCostsTheCar500) {
  struct Case {
    float before;
    bool survives;
  };
  // The loop does not reset startGameOver, so the case that survives goes first: 600 leaves 100,
  // while 500 leaves exactly 0.
  for (Case c : {Case{600, true}, Case{500, false}}) {
    SCOPED_TRACE(c.before);
    health->currentHealth = c.before;
    Entity* water = world.CreateEntity("Water");
    water->transform().SetPosition(Vec3(0, 0.5f, 8));
    water->transform().SetLocalScale(Vec3(6, 1, 4));
    // No collider is added here: the zone brings its own trigger box, as the static water test
    // confirms.
    water->AddComponent<WaterKillZone>();
    car->transform().SetPosition(Vec3(0, 0.5f, 0));
    body->SetVelocity(Vec3(0, 0, 8));
    world.RunSeconds(1.5);
    EXPECT_FLOAT_EQ(health->currentHealth, c.before - 500);
    EXPECT_EQ(health->startGameOver || health->currentHealth <= 0, !c.survives);
    world.scene().DestroyImmediate(water);
  }
}

TEST_F(Collisions, StaticWaterIsReportedAndStillWorks) {
  world.ExpectErrors({"ZROBI VODU NE STATIC"});
  Entity* water = world.CreateEntity("Water");
  // Set before the zone is added, with the capture opened before that too, so the report is caught
  // whether it comes at once or in the step.
  water->isStatic = true;
  water->transform().SetPosition(Vec3(0, 0.5f, 0));
  LogCapture log;
  WaterKillZone* zone = water->AddComponent<WaterKillZone>();
  world.Step();
  EXPECT_TRUE(log.Contains("ZROBI VODU NE STATIC"));
  EXPECT_EQ(log.ErrorCount(), 1);
  ASSERT_NE(zone->GetComponent<BoxCollider>(), nullptr);
  EXPECT_TRUE(zone->GetComponent<BoxCollider>()->isTrigger);
}

}  // namespace
}  // namespace gw::testing
