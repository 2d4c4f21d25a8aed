/*
 * Checks what explosions and bullets do to whatever stands near them. The Blasts fixture adds
 * barrels, cars and rockets to CombatRig; the tests trigger them directly through MakeBoo,
 * GetDamage or OnCollisionEnter, then read the outcome from EnemyDummy counters, health fields and
 * captured log lines. Distances run between entity origins, so the height offsets in the helpers
 * matter to the expected numbers. The falloff table pins the arithmetic that the later tests build
 * on.
 */
#include "CombatRig.h"
#include "combat/Blast.h"
#include "combat/ExplosiveBarrel.h"
#include "combat/PlayerHealth.h"
#include "combat/Projectile.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/SceneLoader.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace gw {

// An enemy whose hit takes its neighbour with it at once.
class Crumbler final : public Component {
  GW_COMPONENT(Crumbler, Component)
  Ref<Entity> neighbour;
  int hits = 0;
  void GetDamage(int) {
    ++hits;
    // The neighbour is held as a handle, so a second hit finds it empty and does no more than
    // count.
    if (Entity* n = neighbour.get()) scene().DestroyImmediate(n);
  }
  // GetDamage is listed here so that it can be called by name, the way the barrel test sends it
  // through SendMessage.
  static void Reflect(TypeBuilder<Crumbler>& t) { t.Methods<&Crumbler::GetDamage>(); }
};
GW_REGISTER(Crumbler)

namespace testing {
namespace {

class Blasts : public CombatRig {
 protected:
  // A barrel as the level places them: capsule, model and hidden blast.
  ExplosiveBarrel* Barrel(Vec3 at, const std::string& name = "Barrel") {
    Entity* e = world.CreateEntity(name);
    e->tag = "Bochka";
    // Half the 1.2 m height above `at`, so the barrel's foot rests at the given point and its
    // origin, from which distances are measured, lies 0.6 m up.
    e->transform().SetPosition(at + Vec3(0, 0.6f, 0));
    CapsuleCollider* c = e->AddComponent<CapsuleCollider>();
    c->radius = 0.4f;
    c->height = 1.2f;
    Entity* model = world.CreateEntity("Model", &e->transform());
    Entity* boom = world.CreateEntity("Boom", &e->transform());
    boom->SetActive(false);
    ExplosiveBarrel* b = e->AddComponent<ExplosiveBarrel>();
    b->booModel = model;
    b->booParticle = boom;
    return b;
  }
  PlayerHealth* Car(Vec3 at) {
    Entity* car = world.CreateEntity("PlayerCar");
    car->tag = "Player";
    car->transform().SetPosition(at);
    car->AddComponent<BoxCollider>();
    car->AddComponent<AudioSource>()->playOnAwake = false;
    PlayerHealth* h = car->AddComponent<PlayerHealth>();
    // Set before MyStart, since the tests expect currentHealth to begin at this 1000.
    h->health = 1000;
    h->MyStart();
    return h;
  }
  Projectile* Rocket(Vec3 at) {
    Entity* e = world.CreateEntity("Rocket");
    e->transform().SetPosition(at);
    return e->AddComponent<Projectile>();
  }
};

TEST(BlastFalloff, FallsLinearlyFromMaxToMinAndBeyond) {
  struct Case {
    int max, min;
    float d, radius;
    int value;
  };
  // The value is max − (max − min) × d / radius, truncated to an integer and not held at min: 125
  // − 100 × 13 / 10 gives −5, and 100 − 90 × 1 / 25 = 96.4 gives 96.
  const Case cases[] = {
      {125, 25, 5, 10, 75},   {125, 25, 0, 10, 125}, {125, 25, 10, 10, 25}, {90, 25, 4, 10, 64},
      {125, 25, 4, 10, 85},   {50, 10, 10, 10, 10},  {125, 25, 13, 10, -5},  {125, 25, 20, 10, -75},
      {90, 25, 3.3f, 10, 68},  // 68.55 truncated
      {100, 10, 1, 25, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EXPECT_EQ(combat::BlastValue(c.max, c.min, c.d, c.radius), c.value);
  }
  EXPECT_FLOAT_EQ(combat::BlastValueExact(90, 25, 3.3f, 10), 68.55f);
}

TEST_F(Blasts, ARocketsBlastFallsOffWithDistanceForEnemiesAndTheCar) {
  EnemyDummy* atFive = Enemy(Vec3(5, -1, 0), "Five");  // its origin 5 m from the blast
  EnemyDummy* atTen = Enemy(Vec3(-10, -1, 0), "Ten");
  // 90 − 65 × 4 / 10 = 64 for the car, whose maximum is lower than the 125 that applies to
  // enemies.
  PlayerHealth* car = Car(Vec3(0, 0, 4));
  Projectile* rocket = Rocket(Vec3(0, 0, 0));
  world.Step();
  LogCapture log;
  rocket->MakeBoo();
  EXPECT_EQ(atFive->damage, 75);
  EXPECT_EQ(atTen->damage, 25);
  EXPECT_FLOAT_EQ(car->currentHealth, 1000 - 32);  // value 64, the car loses half
  EXPECT_TRUE(log.Contains("PlayerCar64"));
  EXPECT_TRUE(log.Contains("Five75"));
  EXPECT_TRUE(log.Contains("Ten25"));
}

TEST_F(Blasts, TheCarsLogLineShowsTheValueBeforeTruncation) {
  PlayerHealth* car = Car(Vec3(0, 0, 3.3f));
  Projectile* rocket = Rocket(Vec3(0, 0, 0));
  world.Step();
  LogCapture log;
  rocket->MakeBoo();
  EXPECT_TRUE(log.Contains("PlayerCar68.55"));
  EXPECT_FLOAT_EQ(car->currentHealth, 1000 - 34);
}

TEST_F(Blasts, DirectHitsDealTheMeanOfTheDamages) {
  Entity* fx = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Hit"})", "Hit.json");
  Entity* metal = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Spark"})", "Spark.json");
  struct Case {
    const char* tag;
    int damage;
    const char* effect;
  };
  // The tag selects both damage and effect: an enemy takes (125 + 25) / 2 = 75 and shows
  // fxTemplate, a barrel takes the same but shows fxMetalTemplate, and an untagged target takes
  // nothing and still sparks.
  for (Case c : {Case{"Enemy", 75, "Hit"}, Case{"Bochka", 75, "Spark"}, Case{"Untagged", 0, "Spark"}}) {
    SCOPED_TRACE(c.tag);
    Entity* target = world.CreateEntity("Target");
    target->tag = c.tag;
    EnemyDummy* counter = target->AddComponent<EnemyDummy>();
    Projectile* bullet = Rocket(Vec3(0, 1, 0));
    bullet->makeHit = true;
    bullet->fxTemplate = fx;
    bullet->fxMetalTemplate = metal;
    Collision hit;
    hit.entity = target;
    bullet->OnCollisionEnter(hit);
    EXPECT_EQ(counter->damage, c.damage);
    Entity* shown = world.scene().FindActiveEntity(c.effect);
    ASSERT_NE(shown, nullptr);
    if (std::string(c.effect) == "Spark") {
      EXPECT_NEAR(math::SignedAngle(math::kForward, shown->transform().forward(), math::kUp), 90.0f, 0.01f);
    }
    world.Step();  // the bullet goes at the end of the frame
    EXPECT_FALSE(world.scene().FindActiveEntity("Rocket"));
    // Removed by hand because two cases expect a Spark, and the lookup by name must not find the
    // one left by the round before.
    world.scene().DestroyImmediate(shown);
    world.scene().DestroyImmediate(target);
  }
}

// A bullet that touches two things in the same step hits once: it is already on its way out.
TEST_F(Blasts, ABulletTouchingTwoThingsInOneStepHitsOnce) {
  Entity* a = world.CreateEntity("A");
  a->tag = "Enemy";
  EnemyDummy* first = a->AddComponent<EnemyDummy>();
  Entity* b = world.CreateEntity("B");
  b->tag = "Enemy";
  EnemyDummy* second = b->AddComponent<EnemyDummy>();
  Projectile* bullet = Rocket(Vec3(0, 1, 0));
  bullet->makeHit = true;
  Collision one, two;
  one.entity = a;
  two.entity = b;
  bullet->OnCollisionEnter(one);
  bullet->OnCollisionEnter(two);
  EXPECT_EQ(first->hits, 1);
  EXPECT_EQ(second->hits, 0);
}

TEST_F(Blasts, ABarrelExplodesOnceAndLaterDamageOnlyLowersItsHealth) {
  ExplosiveBarrel* barrel = Barrel(Vec3(0, 0, 0));
  world.Step();
  // The barrel starts with 10 health, so this hit leaves −10 and sets it off; the second one
  // brings it to the −30 checked below.
  barrel->entity().SendMessage("GetDamage", 20);
  EXPECT_TRUE(barrel->isBoo);
  EXPECT_FALSE(barrel->booModel->activeSelf());
  EXPECT_TRUE(barrel->booParticle->activeSelf());
  EXPECT_FALSE(barrel->GetComponent<CapsuleCollider>()->enabled());
  barrel->entity().SendMessage("GetDamage", 20);
  EXPECT_EQ(barrel->health, -30);
  // 2.9 s and then another 0.2 s bracket the 3 s delay, so removal that comes too early or too
  // late is caught.
  world.RunSeconds(2.9);
  EXPECT_NE(world.scene().FindActiveEntity("Barrel"), nullptr);
  world.RunSeconds(0.2);
  EXPECT_EQ(world.scene().FindActiveEntity("Barrel"), nullptr) << "removed 3 s after the blast";
}

TEST_F(Blasts, TwoBarrels4MetresApartChainWithinTheOneCall) {
  ExplosiveBarrel* first = Barrel(Vec3(0, 0, 0), "First");
  ExplosiveBarrel* second = Barrel(Vec3(4, 0, 0), "Second");
  second->health = 85;  // exactly what the first blast sends at 4 m
  EnemyDummy* enemy = Enemy(Vec3(2, -0.4f, 0));  // 2 m from both
  // Both barrels' origins lie at y 0.6, so the car is 9.6 m from the first and √(4² + 9.6²) = 10.4
  // m from the second, past the 10 m radius, where the falloff drops below its minimum of 10.
  PlayerHealth* car = Car(Vec3(0, 0.6f, 9.6f));
  world.Step();
  first->GetDamage(10);
  EXPECT_TRUE(second->isBoo);
  EXPECT_EQ(second->health, 0);
  // Had the second blast found it, this would read 0 − 85 = −85.
  EXPECT_EQ(first->health, 0) << "the second blast no longer finds the first barrel";
  EXPECT_EQ(enemy->hits, 2);
  EXPECT_EQ(enemy->damage, 2 * 105);
  // The first blast: 50 − 9.6 × 4 = 11.6 → 11; the second, from 10.4 m: 50 − 41.6 = 8.4 → 8.
  EXPECT_FLOAT_EQ(car->currentHealth, 1000 - 5.5f - 4);
}

TEST_F(Blasts, AChainOfBarrelsGoesOffBarrelByBarrelEachOnce) {
  std::vector<ExplosiveBarrel*> row;
  for (int i = 0; i < 10; ++i) row.push_back(Barrel(Vec3(static_cast<float>(i) * 3, 0, 0), "B" + std::to_string(i)));
  world.Step();
  // The last barrel stands 27 m from the first, where 125 − 10 × 27 is far below zero, so it can
  // go off only through those between. The checks run before another step, so the whole chain has
  // to finish inside this call.
  row.front()->GetDamage(10);
  for (ExplosiveBarrel* b : row) EXPECT_TRUE(b->isBoo);
  // Destroying the whole row while blasts still reach it leaves nothing dangling.
  world.RunSeconds(3.1);
  EXPECT_EQ(world.scene().FindEntitiesWithTag("Bochka").size(), 0u);
}

// The blast's list holds handles: a target destroyed at once by an earlier one's hit is skipped,
// never read (the sanitizer build would catch a read of the freed entity).
TEST_F(Blasts, ABlastSkipsWhatAnEarlierTargetDestroyedAtOnce) {
  Entity* first = world.CreateEntity("First");
  first->tag = "Enemy";
  first->transform().SetPosition(Vec3(2, 0, 0));
  first->AddComponent<SphereCollider>();
  Crumbler* crumbler = first->AddComponent<Crumbler>();
  Entity* second = world.CreateEntity("Second");
  second->tag = "Enemy";
  second->transform().SetPosition(Vec3(-2, 0, 0));
  second->AddComponent<SphereCollider>();
  second->AddComponent<EnemyDummy>();
  // The test relies on First being reached before Second; in the other order Second would be
  // logged and the last check would fail.
  crumbler->neighbour = second;
  world.Step();
  Projectile* rocket = Rocket(Vec3(0, 0, 0));
  LogCapture log;
  rocket->MakeBoo();
  EXPECT_EQ(crumbler->hits, 1);
  EXPECT_FALSE(crumbler->neighbour);
  EXPECT_FALSE(log.Contains("Second"));
}

}  // namespace
}  // namespace testing
}  // namespace gw
