/*
 * Fits a car from a stored loadout and checks what reaches its other components. Most tests set
 * the balance tables, store the chosen levels through PlayerData and call CarUpgrades::MyStart,
 * which writes health, collision damage and the engine's power curve and turns on the fitted
 * models. The call order matters: MyStart works from what is stored at that moment, so the levels
 * and balance values must be in place first. A separate test at the end builds its own car and has
 * UpgradeAmunition mirror a gun to the other side.
 */
#include <gtest/gtest.h>

#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "combat/Weapon.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "session/CarUpgrades.h"
#include "session/GameBalance.h"
#include "session/PlayerData.h"
#include "support/World.h"
#include "vehicle/VehicleController.h"

namespace gw::testing {
namespace {

// A car with three models per upgrade kind and four weapon models, fitted without frames.
class Loadout : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    Log::SetQuiet(true);
    balance = world.CreateEntity("Balance")->AddComponent<GameBalance>();
    car = world.CreateEntity("Car");
    health = car->AddComponent<PlayerHealth>();
    collision = car->AddComponent<CarCollision>();
    vehicle = car->AddComponent<VehicleController>();
    upgrades = car->AddComponent<CarUpgrades>();
    // Makes n child entities named by prefix and index and adds them to the list at that same
    // index. They start inactive, so whatever Shown() reports was turned on by the fitting.
    auto models = [&](std::vector<Ref<Entity>>& list, const char* prefix, int n) {
      for (int i = 0; i < n; ++i) {
        Entity* m = world.CreateEntity(prefix + std::to_string(i), &car->transform());
        m->SetActive(false);
        list.emplace_back(m);
      }
    };
    // The order of these five calls is also the order of the car's children, and so the order of
    // the names that Shown() returns.
    models(upgrades->weaponList, "Weapon", 4);
    models(upgrades->engineList, "Engine", 3);
    models(upgrades->armorList, "Armor", 3);
    models(upgrades->bumperList, "Bumper", 3);
    models(upgrades->spikesList, "Spikes", 3);
  }
  // Quiet is a static setting on Log that would outlast this fixture, so it is put back for the
  // tests that run afterwards.
  void TearDown() override { Log::SetQuiet(false); }

  // Stores the selected levels of car `c`: engine, armour, bumper, spikes.
  void Select(int c, int engine, int armor, int bumper, int spikes) {
    CarInfo info;
    // Only entries 1 to 4 carry the levels. A level of -1 means nothing is fitted, and 0 is the
    // first real level.
    info.cu = {0, engine, armor, bumper, spikes, 0, 0, 0, 0, 0};
    PlayerData::SaveSelectedCar(c, info);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (Transform* t : car->transform().children())
      if (t->entity().activeSelf()) out.push_back(t->entity().name);
    return out;
  }
  // Counts error lines that hold both "CarUpgrades" and the given text, so errors from other
  // components, such as the one about the missing GuiManager, do not disturb the count.
  int CarUpgradesErrors(const LogCapture& log, const std::string& mention) const {
    int n = 0;
    for (const LogLine& l : log.lines())
      if (l.level == LogLevel::Error && l.text.find("CarUpgrades") != std::string::npos &&
          l.text.find(mention) != std::string::npos)
        ++n;
    return n;
  }

  World world;
  GameBalance* balance;
  Entity* car;
  PlayerHealth* health;
  CarCollision* collision;
  VehicleController* vehicle;
  CarUpgrades* upgrades;
};

TEST_F(Loadout, HealthAndCollisionDamageFollowTheTablesTruncatingAfterEachHealthFactor) {
  world.ExpectErrors({"PlayerHealth: no GuiManager registered"});
  struct Case {
    const char* what;
    int startHealth;
    float startDamage;
    int armor, bumper, spikes;
    float health, damage;
  };
  // A level picks table entry level + 1, and entry 0 stands for nothing fitted. With 101 health
  // and both parts at level 2, 101 x 1.7 = 171.7 is cut to 171, then 171 x 1.7 = 290.7 is cut to
  // 290. Cutting once at the end would give 291.
  const Case cases[] = {
      {"nothing fitted", 100, 1.0f, -1, -1, -1, 100, 1.0f},
      {"armour and bumper level 0", 100, 1.0f, 0, 0, -1, 144, 1.0f},
      {"armour and bumper level 2", 100, 1.0f, 2, 2, -1, 289, 1.0f},
      {"truncated after each factor (171, then 290 not 291)", 101, 1.0f, 2, 2, -1, 290, 1.0f},
      {"armour alone", 100, 1.0f, 1, -1, -1, 150, 1.0f},
      {"spikes are not truncated", 100, 2.0f, -1, -1, 2, 100, 2.0f * 1.7f},
      {"spikes level 0", 100, 1.0f, -1, -1, 0, 100, 1.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    balance->car1.startHealth = c.startHealth;
    balance->car1.startCollisionDamage = c.startDamage;
    Select(0, -1, c.armor, c.bumper, c.spikes);
    // The same car is refitted for each row, so the expected values hold only if the fit starts
    // from the balance record and not from the previous row's result.
    upgrades->MyStart();
    EXPECT_FLOAT_EQ(health->health, c.health);
    EXPECT_FLOAT_EQ(collision->collisionDamage, c.damage);
    EXPECT_FLOAT_EQ(health->currentHealth, c.health);  // PlayerHealth took it as its start value
  }
}

TEST_F(Loadout, ShowsTheFittedModelsAndAlwaysTheFourthWeapon) {
  world.ExpectErrors({"PlayerHealth: no GuiManager registered"});
  Select(0, -1, -1, -1, -1);
  upgrades->MyStart();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Weapon3"}));

  // Model lists are indexed by the level itself, without the shift the tables use: engine 2 shows
  // Engine2 and armour 0 shows Armor0.
  Select(0, 2, 0, 1, 2);
  upgrades->MyStart();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Weapon3", "Engine2", "Armor0", "Bumper1", "Spikes2"}));
}

TEST_F(Loadout, PowerCurveIgnoresTheEngineLevelAndRepeatsExactly) {
  world.ExpectErrors({"PlayerHealth: no GuiManager registered"});
  // The 7 marks the one entry that must survive; the zeros make it plain that the other six are
  // written by the fit.
  vehicle->engine.powerArray = {7, 0, 0, 0, 0, 0, 0};
  Select(0, 0, -1, -1, -1);
  upgrades->MyStart();
  const std::array<float, 7> expected{7, 13, 26, 26, 26, 26, 26};
  EXPECT_EQ(vehicle->engine.powerArray, expected);  // 10 x 1.3; entry 0 keeps its value

  Select(0, 2, 2, 2, 2);
  upgrades->MyStart();
  EXPECT_EQ(vehicle->engine.powerArray, expected);
  // Refitting an unchanged selection must not stack the factors, so these values are compared
  // exactly after the extra call.
  float h = health->health, d = collision->collisionDamage;
  upgrades->MyStart();
  EXPECT_EQ(vehicle->engine.powerArray, expected);
  EXPECT_EQ(health->health, h);
  EXPECT_EQ(collision->collisionDamage, d);
}

TEST_F(Loadout, SelectedCarPicksItsBalanceRecordAndOutOfRangeCarsFitAsCarZero) {
  world.ExpectErrors({"PlayerHealth: no GuiManager registered", "is not 0 to 3; fitted as car 0"});
  balance->car1.startHealth = 111;
  balance->car3.startHealth = 333;
  balance->car3.startCarSpeed = 20;
  // Stored car numbers start at 0 and the records at car1, so 2 picks car3. Its start speed of 20
  // gives 20 x 1.3 = 26 in entry 1 of the curve.
  PlayerData::SetPlayerCCar(2);
  Select(2, -1, 0, -1, -1);
  upgrades->MyStart();
  EXPECT_FLOAT_EQ(health->health, 399);  // 333 x 1.2, truncated
  EXPECT_FLOAT_EQ(vehicle->engine.powerArray[1], 26);

  // 4 and -1 are the nearest numbers outside the valid range on either side.
  for (int bad : {7, -1, 4}) {
    SCOPED_TRACE(bad);
    LogCapture log;
    PlayerData::SetPlayerCCar(bad);
    Select(0, -1, -1, -1, -1);  // car 0's own record is the one used
    // Levels that must not be used: fitted on car1's 111 they would give 188 and then 319 health,
    // so a result of exactly 111 shows that car 0's stored levels were taken.
    Select(bad, -1, 2, 2, 2);
    upgrades->MyStart();
    EXPECT_EQ(CarUpgradesErrors(log, "car " + std::to_string(bad)), 1);
    EXPECT_FLOAT_EQ(health->health, 111);
    EXPECT_FLOAT_EQ(vehicle->engine.powerArray[1], 13);
  }
}

TEST_F(Loadout, StoredLevelWithoutModelOrTableEntryIsFittedAsAbsent) {
  world.ExpectErrors({"PlayerHealth: no GuiManager registered",
                      "has no model or balance entry; fitted as none"});
  struct Case {
    const char* what;
    int engine, armor, bumper, spikes;
    const char* mention;
    float health, damage;
  };
  // The armour table set below has seven entries, so armour level 5 does have one, entry 6, and is
  // turned down only for want of a model. Had it been applied, the 9 would show as 900 health.
  const Case cases[] = {
      {"armour beyond its models", -1, 5, -1, -1, "armour level 5", 120, 1.0f},
      {"bumper below -1", -1, -1, -2, -1, "bumper level -2", 120, 1.0f},
      {"spikes beyond its models", -1, -1, -1, 3, "spikes level 3", 120, 1.0f},
      {"engine beyond its models", 9, -1, -1, -1, "engine level 9", 120, 1.0f},
  };
  // Entry 0 of the armour table is 1.2 here, so "fitted as none" shows as 120 health.
  balance->armorUpgrade.armor = {1.2f, 9, 9, 9, 9, 9, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Hides whatever an earlier row left visible, so Shown() speaks for this row alone. The weapon
    // list is left out because the fourth weapon is shown after each fit.
    for (auto* list : {&upgrades->engineList, &upgrades->armorList, &upgrades->bumperList, &upgrades->spikesList})
      for (auto& m : *list) m->SetActive(false);
    LogCapture log;
    Select(0, c.engine, c.armor, c.bumper, c.spikes);
    upgrades->MyStart();
    EXPECT_EQ(CarUpgradesErrors(log, c.mention), 1);
    EXPECT_FLOAT_EQ(health->health, c.health);
    EXPECT_FLOAT_EQ(collision->collisionDamage, c.damage);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Weapon3"}));
  }
  // A level that has a model but no table entry counts as absent as well.
  balance->armorUpgrade.armor = {1.0f, 1.2f, 1.5f, 1.7f};
  LogCapture log;
  // Bumper level 1 needs entry 2, which this table of two lacks although the Bumper1 model exists.
  // The bumper then counts as none, factor 1.0, and so does the armour, which leaves 100.
  balance->bumperUpgrade.armor = {1.0f, 1.2f};
  Select(0, -1, -1, 1, -1);
  upgrades->MyStart();
  EXPECT_EQ(CarUpgradesErrors(log, "bumper level 1"), 1);
  EXPECT_FLOAT_EQ(health->health, 100);
}

TEST_F(Loadout, GameBalanceHasNoRecordOutsideTheFourCars) {
  EXPECT_EQ(balance->GetCarBalance(0), &balance->car1);
  EXPECT_EQ(balance->GetCarBalance(3), &balance->car4);
  // The first number past the last car gives null and not the nearest record, so a caller has to
  // check the result.
  EXPECT_EQ(balance->GetCarBalance(4), nullptr);
  EXPECT_EQ(balance->GetCarBalance(-1), nullptr);
  EXPECT_EQ(balance->weaponBalanceCarabin.weaponType, WeaponType::carabin);
  EXPECT_EQ(balance->weaponBalanceRocketLauncher.weaponType, WeaponType::rocketLauncher);
  EXPECT_EQ(balance->weaponBalanceShotgun.weaponStartBullets, 100);
}

TEST(LoadoutMirror, SecondWeaponMirrorsTheFirstAcrossTheCarsCentrePlaneOnce) {
  World world;
  world.ExpectErrors({"Weapon: shootPoint is not set"});  // bare guns: only their poses count
  RegisterPlatformTypes();
  RegisterGameTypes();
  Entity* carRoot = world.CreateEntity("Car");
  auto* upgrades = carRoot->AddComponent<CarUpgrades>();
  Entity* p = world.CreateEntity("Weapon3", &carRoot->transform());
  p->transform().SetLocalPosition({0, 0.5f, 0.2f});
  // Placing and turning the car away from the world axes makes the test fail for a mirror taken
  // across a world plane instead of the parent's.
  carRoot->transform().SetPositionAndRotation({10, 0, -4}, math::Euler(0, 40, 0));
  Entity* m = world.CreateEntity("Mount", &p->transform());
  m->transform().SetLocalPosition({0.6f, 0.25f, 0.1f});
  m->transform().SetLocalRotation(math::Euler(0, 30, 0));
  m->transform().SetLocalScale(Vec3(2));
  // Under the mount's scale of 2 and turn of 30 degrees, the gun ends up at about (1.07, 0.25,
  // 0.52) in the space of Weapon3. Its mirror image therefore belongs at about (-1.07, 0.25,
  // 0.52).
  Entity* w = world.CreateEntity("Gun", &m->transform());
  w->transform().SetLocalPosition({0.1f, 0, 0.3f});
  w->AddComponent<Weapon>();
  const Vec3 worldPos = w->transform().position();
  const Vec3 worldFwd = w->transform().forward();

  upgrades->UpgradeAmunition();
  EXPECT_TRUE(upgrades->upgradeAmunition);
  std::vector<Weapon*> guns = world.scene().FindObjectsOfType<Weapon>();
  ASSERT_EQ(guns.size(), 2u);
  // The first gun has not moved in the world; its mount now sits at its parent's origin.
  EXPECT_NEAR(math::Distance(w->transform().position(), worldPos), 0, 1e-4f);
  EXPECT_NEAR(math::Distance(w->transform().forward(), worldFwd), 0, 1e-4f);
  EXPECT_NEAR(math::Magnitude(m->transform().localPosition()), 0, 1e-6f);
  // With the mount's offset and scale both reset, the gun's own local pose has to make up the
  // difference for it to stay where it was.
  EXPECT_EQ(m->transform().localScale(), Vec3(1));
  // The second one is the mirror image across the parent's x = 0 plane.
  Weapon* other = guns[0] == w->GetComponent<Weapon>() ? guns[1] : guns[0];
  // The second gun hangs from a mount of its own, which shares the first mount's parent.
  ASSERT_EQ(other->transform().parent()->parent(), &p->transform());
  Vec3 a = p->transform().InverseTransformPoint(w->transform().position());
  Vec3 b = p->transform().InverseTransformPoint(other->transform().position());
  EXPECT_NEAR(b.x, -a.x, 1e-4f);
  EXPECT_NEAR(b.y, a.y, 1e-4f);
  EXPECT_NEAR(b.z, a.z, 1e-4f);
  // Directions are converted apart from positions, so only orientation counts here: the sideways
  // part flips its sign and the forward part stays.
  Vec3 fa = p->transform().InverseTransformDirection(w->transform().forward());
  Vec3 fb = p->transform().InverseTransformDirection(other->transform().forward());
  EXPECT_NEAR(fb.x, -fa.x, 1e-4f);
  EXPECT_NEAR(fb.z, fa.z, 1e-4f);

  // The upgrade is already marked as done, so a repeated call must leave two guns and not mirror
  // them again.
  upgrades->UpgradeAmunition();
  EXPECT_EQ(world.scene().FindObjectsOfType<Weapon>().size(), 2u);
}

}  // namespace
}  // namespace gw::testing
