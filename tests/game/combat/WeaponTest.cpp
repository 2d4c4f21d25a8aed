/*
 * Fires guns of the five types at box targets and checks rounds, hits, impact effects, spread,
 * projectiles, stored rounds and sound. A weapon takes its settings when it is enabled, so the
 * balance it needs is prepared before Gun is called, and a world step usually precedes the first
 * shot. Firing is driven by the static SharedHoldButtonAxis::pressing, which two guns in one scene
 * both obey, so a test has to release it and remove guns that must not join in. Results are read
 * from the weapon's fields, the dummy's counters and the number of effects the pools have handed
 * out.
 */
#include <cmath>
#include <vector>

#include "WeaponRig.h"
#include "combat/Projectile.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "session/PlayerData.h"

namespace gw::testing {
namespace {

// Adds nothing to WeaponRig; it gives these tests a suite name of their own.
class Weapons : public WeaponRig {};

TEST_F(Weapons, EachTypeTakesItsSettingsAndBalanceWhenEnabled) {
  // Changed before any gun exists, because the balance is read on enabling; the other types keep
  // the rig's damage of 20 and its 200 rounds.
  balance->weaponBalanceShotgun.weaponDamage = 35;
  balance->weaponBalanceShotgun.weaponStartBullets = 40;
  struct Case {
    WeaponType type;
    bool automat;
    int wfx;
    float bulletForce, bulletAim;
  };
  const Case cases[] = {
      {WeaponType::machinegun, true, 0, 1000, 1},
      {WeaponType::rocketLauncher, false, 1, 1000, 1},
      {WeaponType::firegun, true, 2, 1200, 1},
      {WeaponType::shotgun, false, 3, 1000, 0.5f},
      {WeaponType::carabin, false, 3, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Weapon* w = Gun(c.type);
    EXPECT_EQ(w->automat, c.automat);
    EXPECT_EQ(w->wfx, c.wfx);
    EXPECT_FLOAT_EQ(w->bulletForce, c.bulletForce);
    EXPECT_FLOAT_EQ(w->bulletAim, c.bulletAim);
    EXPECT_EQ(w->damage, c.type == WeaponType::shotgun ? 35 : 20);
    EXPECT_EQ(w->bullets, c.type == WeaponType::shotgun ? 40 : 200);
    ASSERT_TRUE(w->fixedShootPoint);
    EXPECT_EQ(w->fixedShootPoint->entity().name, "fixedShootPoint");
    EXPECT_EQ(w->fixedShootPoint->localPosition(), Vec3(0, 0, -5));
    EXPECT_EQ(w->particleImpact.get(), carAi);
    EXPECT_EQ(w->weaponFX.get(), w->GetComponent<WeaponEffects>());
  }
  Weapon* shotgun = Gun(WeaponType::shotgun);
  shotgun->entity().SetActive(false);
  shotgun->entity().SetActive(true);
  EXPECT_FLOAT_EQ(shotgun->bulletAim, 0.25f) << "halved again at every enabling";
}

TEST_F(Weapons, TheCarbineTakesItsImpactEffectsFromItsBulletTemplate) {
  Entity* bullet = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "CarbineBullet",
      "components": [{"type": "Projectile", "makeHit": true}]})", "CarbineBullet.json");
  bullet->GetComponent<Projectile>()->fxTemplate = flesh;
  bullet->GetComponent<Projectile>()->fxMetalTemplate = metal;
  Entity* g = world.CreateEntity("Carbine");
  g->SetActive(false);
  Entity* muzzle = world.CreateEntity("Muzzle", &g->transform());
  // Unlike in Gun, metalHit and particleHit are left unset here, so what they hold after enabling
  // came from the template's projectile.
  Weapon* w = g->AddComponent<Weapon>();
  w->weaponType = WeaponType::carabin;
  w->shootPoint = &muzzle->transform();
  w->bulletTemplate = bullet;
  g->SetActive(true);
  EXPECT_EQ(w->metalHit.get(), metal);
  EXPECT_EQ(w->particleHit.get(), flesh);
}

TEST_F(Weapons, AMachineGunBurstHitsADummyAt20MetresAndNothingBeyond50) {
  EnemyDummy* near = Enemy(Vec3(0, 0, 20));
  Weapon* w = Gun(WeaponType::machinegun);
  world.Step();
  EXPECT_EQ(Shown(labelB), 200);
  const int shots = Hold(w, 1.0);
  EXPECT_GE(shots, 5);
  // Rounds spent, hits and flesh impacts must agree one to one, at 20 damage a hit.
  EXPECT_EQ(near->hits, shots);
  EXPECT_EQ(near->damage, 20 * shots);
  EXPECT_EQ(Shown(labelB), w->bullets);
  EXPECT_EQ(Handed(flesh), shots) << "an impact per hit";
  EXPECT_EQ(Handed(metal), 0);
  Entity* impact = (*pools)["Flesh"]->spawned.back().get();
  EXPECT_TRUE(impact->GetComponent<AudioSource>()->isPlaying()) << "the hit is heard";

  // The near dummy has to go first, or it would stop the shots meant for the one at 55 m.
  world.scene().DestroyImmediate(&near->entity());
  EnemyDummy* far = Enemy(Vec3(0, 0, 55));
  world.Step();
  Hold(w, 0.5);
  EXPECT_EQ(far->hits, 0);
}

TEST_F(Weapons, ShotsAreNeverCloserThanTheFiringCycle) {
  Weapon* w = Gun(WeaponType::carabin);
  w->fireSpeed = 0.16f;
  world.Step();
  std::vector<double> shotTimes;
  SharedHoldButtonAxis::pressing = true;
  int last = w->bullets;
  // 120 frames at 60 a second are 2 s; 0.16 s is 9.6 frames, so shots lie at least 10 frames apart
  // and no more than 12 fit.
  for (int frame = 0; frame < 120; ++frame) {
    // Pressing and releasing at random does not beat the cycle.
    SharedHoldButtonAxis::pressing = frame % 7 != 3;
    world.Step();
    if (w->bullets != last) shotTimes.push_back(Time::time());
    last = w->bullets;
  }
  SharedHoldButtonAxis::pressing = false;
  ASSERT_GE(shotTimes.size(), 8u);
  for (std::size_t i = 1; i < shotTimes.size(); ++i) EXPECT_GE(shotTimes[i] - shotTimes[i - 1], 0.16 - 1e-6);
}

TEST_F(Weapons, TheLastRoundStopsTheFireAndItsEffect) {
  Weapon* w = Gun(WeaponType::machinegun);
  Entity* flash = world.CreateEntity("Flash", &w->transform());
  w->weaponFX->wFX = flash;
  world.Step();
  // One round left: the first frame spends it and shows the flash, and holding on for half a
  // second more must not take the count below 0.
  w->bullets = 1;
  SharedHoldButtonAxis::pressing = true;
  world.Step();
  EXPECT_EQ(w->bullets, 0);
  EXPECT_EQ(Shown(labelB), 0);
  EXPECT_TRUE(flash->activeSelf());
  world.RunSeconds(0.5);
  EXPECT_EQ(w->bullets, 0);
  EXPECT_FALSE(w->fxEnable);
  EXPECT_FALSE(flash->activeSelf());
  SharedHoldButtonAxis::pressing = false;
}

TEST_F(Weapons, UnlimitedRoundsGrowWithEveryShot) {
  Weapon* w = Gun(WeaponType::carabin);
  w->unlimW = true;
  world.Step();
  // Hold returns the rounds spent, so a gain is negative; below -1 means that at least two rounds
  // were gained.
  EXPECT_LT(Hold(w, 0.5), -1);
}

TEST_F(Weapons, EveryShotgunPelletThatHitsCountsAndTheSpreadStaysInItsBounds) {
  // A wide wall of "Enemy" 10 m ahead catches every pellet.
  Entity* wall = world.CreateEntity("Crowd");
  wall->tag = "Enemy";
  wall->transform().SetPosition(Vec3(0, 1.5f, 10));
  wall->AddComponent<BoxCollider>()->size = Vec3(20, 4, 1);
  EnemyDummy* crowd = wall->AddComponent<EnemyDummy>();
  Weapon* w = Gun(WeaponType::shotgun);
  world.Step();
  SharedHoldButtonAxis::pressing = true;
  world.Step();
  SharedHoldButtonAxis::pressing = false;
  // One shot is seven pellets, each a full hit: 7 * 20 = 140 damage.
  EXPECT_EQ(crowd->hits, 7);
  EXPECT_EQ(crowd->damage, 7 * w->damage);
  // The bound for xRange is 150 times the one for yRange: 10 against 1/15 of tochnost.
  EXPECT_LE(std::fabs(w->xRange), 10 * Weapon::tochnost);
  EXPECT_LE(std::fabs(w->yRange), Weapon::tochnost / 15);
}

TEST_F(Weapons, ImpactsByWhatWasHit) {
  struct Case {
    const char* name;
    const char* tag;
    WeaponType type;
    int flesh, carAi, metal, hits;
  };
  // The first two targets are both tagged Enemy; the name CarAI_3 is what turns the flesh effect
  // into the car one. Targets tagged Enemy or Bochka count the hit, while the rock only sparks.
  const Case cases[] = {
      {"Runner", "Enemy", WeaponType::carabin, 1, 0, 0, 1},
      {"CarAI_3", "Enemy", WeaponType::carabin, 0, 1, 0, 1},
      {"Barrel", "Bochka", WeaponType::carabin, 0, 0, 0, 1},  // no effect on a barrel
      {"Barrel", "Bochka", WeaponType::shotgun, 0, 0, 7, 7},  // pellets do spark on it
      {"Rock", "Untagged", WeaponType::carabin, 0, 0, 1, 0},
      {"Player", "Player", WeaponType::carabin, 0, 0, 0, 0},  // the car itself: nothing
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.tag);
    x += 30;
    Entity* target = world.CreateEntity(c.name);
    target->tag = c.tag;
    target->transform().SetPosition(Vec3(x, 1.5f, 8));
    target->AddComponent<BoxCollider>()->size = Vec3(12, 4, 1);
    EnemyDummy* counter = target->AddComponent<EnemyDummy>();
    Weapon* w = Gun(c.type, Vec3(x, 1.5f, 0));
    world.Step();
    // Effects of the row before are handed back, so that the counts start from 0.
    pools->DespawnAll();
    SharedHoldButtonAxis::pressing = true;
    world.Step();
    SharedHoldButtonAxis::pressing = false;
    EXPECT_EQ(Handed(flesh), c.flesh);
    EXPECT_EQ(Handed(carAi), c.carAi);
    EXPECT_EQ(Handed(metal), c.metal);
    EXPECT_EQ(counter->hits, c.hits);
    // The button is shared: a gun left over would fire along with the next one.
    world.scene().DestroyImmediate(&w->entity());
    world.scene().DestroyImmediate(target);
  }
}

TEST_F(Weapons, AnImpactStandsOnTheSurfaceItHit) {
  Entity* rock = world.CreateEntity("Rock");
  rock->transform().SetPosition(Vec3(0, 1.5f, 10));
  rock->AddComponent<BoxCollider>()->size = Vec3(10, 4, 1);
  Weapon* w = Gun(WeaponType::carabin);
  world.Step();
  SharedHoldButtonAxis::pressing = true;
  world.Step();
  SharedHoldButtonAxis::pressing = false;
  ASSERT_EQ(Handed(metal), 1);
  Entity* spark = (*pools)["Metal"]->spawned.front().get();
  // The near face is at 10 - 0.5 = 9.5; the effect stands a millimetre in front of it, with its up
  // axis along the surface normal.
  EXPECT_NEAR(spark->transform().position().z, 9.5f - 0.001f, 1e-3f);
  EXPECT_NEAR(math::Angle(spark->transform().up(), Vec3(0, 0, -1)), 0.0f, 0.1f);
  EXPECT_NEAR(w->hit.normal.z, -1.0f, 1e-4f);
}

TEST_F(Weapons, AddAmmoGivesEveryWeaponAShareOfTheStartingRounds) {
  struct Case {
    int start, percent, after;
  };
  // 25 percent of 200 adds 50, 33 percent of 10 adds 3 (3.3 cut off) and 250 percent of 200 adds
  // 500. Values above 100 are not all alike: 101 adds nothing.
  for (Case c : {Case{200, 25, 250}, Case{200, 101, 200}, Case{10, 33, 13}, Case{200, 0, 200}, Case{200, 250, 700}}) {
    SCOPED_TRACE(c.percent);
    Weapon* a = Gun(WeaponType::carabin, Vec3(0, 1.5f, 0), "A");
    Weapon* b = Gun(WeaponType::carabin, Vec3(3, 1.5f, 0), "B");
    world.Step();
    // Only the first gun gets this starting count, yet both gain the same: the share is worked out
    // from the weapon AddAmmo is called on.
    a->startBullets = c.start;
    a->bullets = c.start;
    b->bullets = c.start;
    a->AddAmmo(c.percent);
    EXPECT_EQ(a->bullets, c.after);
    EXPECT_EQ(b->bullets, c.after);
    EXPECT_EQ(Shown(labelB), c.after);
    world.scene().DestroyImmediate(&a->entity());
    world.scene().DestroyImmediate(&b->entity());
  }
}

TEST_F(Weapons, DisablingStoresTheRoundsAndFreesTheCycle) {
  // The rounds are stored under the current car, so it is chosen before the gun is made.
  PlayerData::SetPlayerCCar(2);
  Weapon* w = Gun(WeaponType::carabin);
  world.Step();
  SharedHoldButtonAxis::pressing = true;
  world.Step();
  SharedHoldButtonAxis::pressing = false;
  EXPECT_TRUE(w->startShoot);
  // The firing cycle is still running here, right after the shot; disabling has to end it as well
  // as store the 200 - 1 = 199 rounds.
  w->SetEnabled(false);
  EXPECT_FALSE(w->startShoot);
  EXPECT_EQ(PlayerData::LoadCBullets(2, PlayerData::GetSelectedCar(2).cu[0]), 199);
}

TEST_F(Weapons, ARocketHitsADummy5MetresAway) {
  Entity* rocket = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Rocket",
      "components": [{"type": "Rigidbody", "mass": 0.5, "useGravity": false},
                     {"type": "SphereCollider", "radius": 0.15},
                     {"type": "Projectile"}]})", "Rocket.json");
  EnemyDummy* enemy = Enemy(Vec3(0, 0.5f, 5));
  Weapon* w = Gun(WeaponType::rocketLauncher);
  // Set after the gun is enabled, which is early enough: the rocket launcher needs it only when it
  // fires.
  w->bulletTemplate = rocket;
  world.Step();
  SharedHoldButtonAxis::pressing = true;
  world.Step();
  SharedHoldButtonAxis::pressing = false;
  world.RunSeconds(1);
  EXPECT_EQ(enemy->hits, 1);
  EXPECT_GT(enemy->damage, 100) << "exploding right at it";
  EXPECT_EQ(world.scene().FindActiveEntity("Rocket"), nullptr) << "gone with its blast";
}

TEST_F(Weapons, FlameBulletsFanOutAndBurnOutAfter07Seconds) {
  Entity* flame = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Flame",
      "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.1}]})",
      "Flame.json");
  Weapon* w = Gun(WeaponType::firegun, Vec3(0, 20, 0));
  w->bulletTemplate = flame;
  world.Step();
  // Kept for comparison: fanning the flames must leave the shoot point turned as it was, or the
  // next burst would start off to one side.
  const Quat muzzleTurn = w->shootPoint->rotation();
  // Called directly, without the button: one call makes three flames, 7.5 degrees apart.
  w->CreateFireBullet();
  EXPECT_NEAR(math::Angle(w->shootPoint->rotation() * math::kForward, muzzleTurn * math::kForward), 0, 1e-3f);
  std::vector<Entity*> flames = world.scene().FindEntitiesWithTag("Untagged");
  std::vector<float> headings;
  for (Entity* e : flames)
    if (e->name == "Flame") headings.push_back(math::SignedAngle(math::kForward, e->transform().forward(), math::kUp));
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_NEAR(headings[0], -7.5f, 0.01f);
  EXPECT_NEAR(headings[1], 0.0f, 0.01f);
  EXPECT_NEAR(headings[2], 7.5f, 0.01f);
  // 0.65 s is before the 0.7 s limit and 0.75 s is after it.
  world.RunSeconds(0.65);
  EXPECT_NE(world.scene().FindActiveEntity("Flame"), nullptr);
  world.RunSeconds(0.1);
  EXPECT_EQ(world.scene().FindActiveEntity("Flame"), nullptr);
}

// ---- sound --------------------------------------------------------------------------------

TEST_F(Weapons, TheShotIsHeardAndTheTwinStaysSilent) {
  // The gun made first becomes the one that is heard; the second has its source muted but fires
  // and spends rounds all the same.
  Weapon* first = Gun(WeaponType::carabin, Vec3(0, 1.5f, 0), "Left");
  Weapon* twin = Gun(WeaponType::carabin, Vec3(3, 1.5f, 0), "Right");
  world.Step();
  EXPECT_TRUE(first->weaponFX->ch);
  EXPECT_FALSE(twin->weaponFX->ch);
  EXPECT_TRUE(twin->GetComponent<AudioSource>()->mute);
  SharedHoldButtonAxis::pressing = true;
  world.Step();
  SharedHoldButtonAxis::pressing = false;
  AudioSource* heard = first->GetComponent<AudioSource>();
  EXPECT_TRUE(heard->isPlaying());
  EXPECT_EQ(heard->oneShots().size(), 1u);
  EXPECT_EQ(heard->oneShots()[0].clip, first->weaponFX->fxSound);
  EXPECT_LT(twin->GetComponent<AudioSource>()->GainAt(0), 1e-6f) << "the twin fires in step, muted";
  EXPECT_EQ(twin->bullets, first->bullets);
}

TEST_F(Weapons, TheMachineGunLoopsItsSoundWhileHeld) {
  Weapon* w = Gun(WeaponType::machinegun);
  AudioSource* source = w->GetComponent<AudioSource>();
  source->loop = true;  // as the machine gun's source is set in its template
  world.Step();
  SharedHoldButtonAxis::pressing = true;
  world.RunSeconds(0.3);
  // The looping source plays the clip as its own, where the carbine's shot was a one-shot;
  // releasing the button has to stop it and take the clip off.
  EXPECT_EQ(source->clip, w->weaponFX->fxSound);
  EXPECT_TRUE(source->isPlaying());
  SharedHoldButtonAxis::pressing = false;
  world.Step();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->clip, nullptr);
}

// The sound flag lasts one level: after a reload the first weapon of the new level is heard.
TEST_F(Weapons, AfterARestartTheFirstWeaponIsHeardAgain) {
  const std::string level = R"({"entities": [{"name": "Gun", "components": [
      {"type": "AudioSource", "playOnAwake": false}, {"type": "WeaponEffects"}]}]})";
  world.LoadSceneText(level);
  // The static flag is set by the first load; had it survived the second, the new gun would be
  // muted like a twin.
  ASSERT_TRUE(WeaponEffects::a);
  world.LoadSceneText(level);
  WeaponEffects* fx = FindObjectOfType<WeaponEffects>();
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(fx->ch);
  EXPECT_FALSE(fx->GetComponent<AudioSource>()->mute);
}

}  // namespace
}  // namespace gw::testing
