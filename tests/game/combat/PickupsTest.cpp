/*
 * Moves a kinematic car box into trigger boxes and checks what ammo pickups, health pickups and
 * parachute crates hand over. The fixture builds the gun and the car; a test then places a pickup
 * or crate, calls DriveTo, and compares the gun's rounds or the car's health with what they were
 * before. DriveTo also runs the world for a moment, because contacts are found by physics steps
 * and not by the move itself. The crate count in ArenaSpawner is static, so it is compared with a
 * value read earlier in the test.
 */
#include "WeaponRig.h"
#include "combat/AmmoDrop.h"
#include "combat/AmmoPickup.h"
#include "combat/HealthDrop.h"
#include "combat/HealthPickup.h"
#include "combat/PlayerHealth.h"
#include "enemies/ArenaSpawner.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace gw::testing {
namespace {

// The car (a box tagged "Player" with health) and a gun, so that rounds have somewhere to go.
class Pickups : public WeaponRig {
 protected:
  void SetUp() override {
    // The base rig has to come first: Gun hands the weapon the metal and flesh effects created
    // there, and the 200 starting rounds come from its balance.
    WeaponRig::SetUp();
    gun = Gun(WeaponType::carabin, Vec3(0, 30, 0));
    car = world.CreateEntity("Car");
    car->tag = "Player";
    car->transform().SetPosition(Vec3(0, 0.5f, -20));
    car->AddComponent<Rigidbody>()->isKinematic = true;  // placed by the test, felt by the triggers
    car->AddComponent<BoxCollider>();
    car->AddComponent<AudioSource>()->playOnAwake = false;
    health = car->AddComponent<PlayerHealth>();
    // The maximum is set before MyStart, which fills the current health from it.
    health->health = 100;
    health->MyStart();
    world.Step();
  }
  // Puts the car on the pickup at `at` and lets physics see it.
  void DriveTo(Vec3 at) {
    car->transform().SetPosition(at);
    world.RunSeconds(0.1);
  }
  template <class T>
  T* Pickup(Vec3 at, const std::string& name) {
    Entity* e = world.CreateEntity(name);
    e->transform().SetPosition(at);
    BoxCollider* box = e->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(2);
    // The effect is a child that starts switched off; its name is the pickup's plus "Effect",
    // which is how a test finds it once it is shown.
    Entity* effect = world.CreateEntity(name + "Effect", &e->transform());
    effect->SetActive(false);
    return e->AddComponent<T>();
  }
  // A crate under its parachute, 6 m up at `at`.
  template <class T>
  T* Crate(Vec3 at) {
    Entity* e = world.CreateEntity("Crate");
    // Kept inactive while it is put together, so that it is switched on only when the parachute
    // and both particles are in place.
    e->SetActive(false);
    e->transform().SetPosition(at + Vec3(0, 6, 0));
    AudioSource* sound = e->AddComponent<AudioSource>();
    sound->playOnAwake = false;
    sound->clip = Clip("pickup");
    e->AddComponent<MeshRenderer>();
    Rigidbody* body = e->AddComponent<Rigidbody>();
    body->drag = 1;
    BoxCollider* box = e->AddComponent<BoxCollider>();
    box->isTrigger = true;
    T* crate = e->AddComponent<T>();
    crate->parashut = world.CreateEntity("Parachute", &e->transform());
    crate->particle1 = world.CreateEntity("Landed", &e->transform());
    crate->particle2 = world.CreateEntity("Taken", &e->transform());
    crate->particle1->SetActive(false);
    crate->particle2->SetActive(false);
    e->SetActive(true);
    // The crate is built by hand here, so it is counted by hand too; collecting it takes one off
    // again.
    ++ArenaSpawner::boxC;
    return crate;
  }

  Weapon* gun = nullptr;
  Entity* car = nullptr;
  PlayerHealth* health = nullptr;
};

TEST_F(Pickups, AmmoPickupsGiveAShareOfTheStartingRoundsOnce) {
  // Shares of the 200 starting rounds: 20 percent is 40, 100 percent is 200.
  struct Case {
    int percent, gain;
  };
  float x = 0;
  for (Case c : {Case{20, 40}, Case{100, 200}}) {
    SCOPED_TRACE(c.percent);
    x += 10;
    AmmoPickup* p = Pickup<AmmoPickup>(Vec3(x, 0.5f, 0), "Ammo");
    p->addBullets = c.percent;
    // Rounds carry over between the cases (200, then 240, then 440), so only the difference is
    // compared.
    const int before = gun->bullets;
    DriveTo(Vec3(x, 0.5f, 0));
    EXPECT_EQ(gun->bullets, before + c.gain);
    Entity* effect = world.scene().FindActiveEntity("AmmoEffect");
    ASSERT_NE(effect, nullptr) << "the effect is let go and shown";
    // Still a child, it would vanish together with the pickup.
    EXPECT_EQ(effect->transform().parent(), nullptr);
    EXPECT_EQ(world.scene().FindActiveEntity("Ammo"), nullptr) << "the pickup is gone";
    world.RunSeconds(3.1);
    EXPECT_EQ(world.scene().FindActiveEntity("AmmoEffect"), nullptr);
  }
}

TEST_F(Pickups, HealthPickupsHealUpToTheMaximum) {
  health->currentHealth = 90;
  Pickup<HealthPickup>(Vec3(10, 0.5f, 0), "Health");
  DriveTo(Vec3(10, 0.5f, 0));
  EXPECT_FLOAT_EQ(health->currentHealth, 100);
  EXPECT_EQ(Shown(labelH), 100);
}

TEST_F(Pickups, TwoCollidersOfTheCarInOneStepTakeOnlyOnce) {
  Entity* second = world.CreateEntity("Bumper", &car->transform());
  second->AddComponent<BoxCollider>();
  // A Ref turns false when its pickup is destroyed, where a plain pointer would dangle.
  Ref<AmmoPickup> p = Pickup<AmmoPickup>(Vec3(10, 0.5f, 0), "Ammo");
  const int before = gun->bullets;
  DriveTo(Vec3(10, 0.5f, 0));
  EXPECT_FALSE(p) << "taken and gone";
  EXPECT_EQ(gun->bullets, before + 40) << "once, not once per collider";
}

TEST_F(Pickups, ACrateFallsLandsAndIsCollectedOnce) {
  AmmoDrop* crate = Crate<AmmoDrop>(Vec3(10, 0, 0));
  const int crates = ArenaSpawner::boxC;
  world.RunSeconds(0.3);
  EXPECT_LT(crate->transform().position().y, 6) << "it falls";
  EXPECT_TRUE(crate->parashut);
  world.RunSeconds(3);
  EXPECT_FALSE(crate->parashut) << "landed: the parachute is gone";
  EXPECT_EQ(crate->GetComponent<Rigidbody>(), nullptr);
  EXPECT_TRUE(crate->particle1->activeSelf());
  const float landedAt = crate->transform().position().y;
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(crate->transform().position().y, landedAt) << "and stays where it is";

  const int before = gun->bullets;
  DriveTo(crate->transform().position());
  EXPECT_EQ(gun->bullets, before + 250);  // 125 % of 200
  EXPECT_TRUE(crate->take);
  EXPECT_EQ(ArenaSpawner::boxC, crates - 1);
  // The crate is hidden but not yet destroyed: its sound and second particle still need the
  // entity.
  EXPECT_FALSE(crate->GetComponent<MeshRenderer>()->enabled());
  EXPECT_TRUE(crate->particle2->activeSelf());
  EXPECT_TRUE(crate->GetComponent<AudioSource>()->isPlaying()) << "the pickup is heard";
  // Leaving by 3 m and returning makes a second contact while the crate still exists.
  DriveTo(crate->transform().position() + Vec3(0, 0, 3));
  DriveTo(crate->transform().position());
  EXPECT_EQ(ArenaSpawner::boxC, crates - 1) << "however often the car comes back";
  EXPECT_EQ(gun->bullets, before + 250);
  world.RunSeconds(2);
  EXPECT_EQ(world.scene().FindActiveEntity("Crate"), nullptr);
}

TEST_F(Pickups, ACrateTouchingAnEnemyKeepsFalling) {
  HealthDrop* crate = Crate<HealthDrop>(Vec3(10, 0, 0));
  crate->healt = 25.9f;
  Entity* enemy = world.CreateEntity("Enemy");
  enemy->tag = "Enemy";
  // A slab from 2.75 to 3.25 m, right in the path of a crate that starts at 6 m.
  enemy->transform().SetPosition(Vec3(10, 3, 0));
  enemy->AddComponent<BoxCollider>()->size = Vec3(3, 0.5f, 3);
  world.RunSeconds(1.2);
  EXPECT_TRUE(crate->parashut) << "passed through the enemy";
  EXPECT_NE(crate->GetComponent<Rigidbody>(), nullptr);
  world.RunSeconds(2);
  EXPECT_FALSE(crate->parashut);

  health->currentHealth = 50;
  DriveTo(crate->transform().position());
  EXPECT_FLOAT_EQ(health->currentHealth, 75);  // 25.9 truncated
}

TEST_F(Pickups, ACrateCaughtInTheAirIsTakenAndLandsInTheSameContact) {
  AmmoDrop* crate = Crate<AmmoDrop>(Vec3(10, 0, 0));
  world.RunSeconds(0.2);
  // The car itself is what the crate lands on: it is not an enemy, so one contact both collects
  // the crate and ends its fall.
  DriveTo(crate->transform().position());
  EXPECT_TRUE(crate->take);
  EXPECT_FALSE(crate->parashut);
  EXPECT_TRUE(crate->particle1->activeSelf());
}

}  // namespace
}  // namespace gw::testing
