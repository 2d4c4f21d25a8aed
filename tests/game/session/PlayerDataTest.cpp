/*
 * Pins down how PlayerData maps career values to stored keys: the defaults of an empty store, the
 * joined key names, the car records, the language taken from the device and what a new game wipes.
 * Most checks write through one of PlayerData and Prefs and read through the other, so a value has
 * to reach the store itself. Each test needs a World before its first PlayerData call, and a new
 * World starts with none of these keys.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "session/LanguageIdHolder.h"
#include "session/PlayerData.h"
#include "support/World.h"

namespace gw::testing {
namespace {

TEST(PlayerData, EmptyStoreReadsEveryDefault) {
  World world;
  EXPECT_EQ(PlayerData::PlayerMoney(), -1);
  EXPECT_EQ(PlayerData::PlayerCCar(), 0);
  EXPECT_EQ(PlayerData::CMission(), 1);
  EXPECT_EQ(PlayerData::CMusic(), 10);
  EXPECT_EQ(PlayerData::CDifficulty(), 1);
  EXPECT_EQ(PlayerData::CControls(), 0);
  EXPECT_EQ(PlayerData::ComixShow(), -1);
  // An upgrade that was never stored reads -2, unlike the -1 of most other missing values.
  EXPECT_EQ(PlayerData::LoadWeaponUpgrade(0, 0), -2);
  EXPECT_EQ(PlayerData::LoadCHealth(2), -1);
  EXPECT_EQ(PlayerData::LoadCBullets(1, 3), -1);
  EXPECT_EQ(PlayerData::GetMissionAdditive(4), -1);
  EXPECT_EQ(PlayerData::LoadCurrentState(), (std::array<int, 3>{-1, -1, -1}));
  CarInfo car = PlayerData::GetCar(3);
  EXPECT_FALSE(car.hasCar);
  // The five stored entries default to -1; the other five have no key and stay 0.
  EXPECT_EQ(car.cu, (std::array<int, 10>{-1, -1, -1, -1, -1, 0, 0, 0, 0, 0}));
}

TEST(PlayerData, WritesGoStraightToTheStoreUnderTheirKeys) {
  World world;
  PlayerData::SetPlayerMoney(250);
  PlayerData::SetPlayerCCar(2);
  PlayerData::SaveWeaponUpgrade(1, 3, 2);
  PlayerData::SaveMissionAdditive(7);
  // The order is money, bullets, health, so the middle argument, 20, lands in c_Bullets.
  PlayerData::SaveCurrentState(10, 20, 30);
  PlayerData::SaveCHealth(2, 55);
  PlayerData::SaveCBullets(0, 4, 99);
  EXPECT_EQ(Prefs::GetInt("playerMoney", 0), 250);
  EXPECT_EQ(Prefs::GetInt("playerCCar", 0), 2);
  EXPECT_EQ(Prefs::GetInt("wu13", 0), 2);
  EXPECT_EQ(Prefs::GetInt("aMission7", 0), 1);
  EXPECT_EQ(Prefs::GetInt("c_Bullets", 0), 20);
  EXPECT_EQ(Prefs::GetInt("CH2", 0), 55);
  EXPECT_EQ(Prefs::GetInt("CB04", 0), 99);
  EXPECT_EQ(PlayerData::LoadCurrentState(), (std::array<int, 3>{10, 20, 30}));
  // Numbers in keys are joined without a separator: car 1 weapon 12 and car 11 weapon 2 meet.
  PlayerData::SaveWeaponUpgrade(1, 12, 5);
  // Both calls build the key "wu112". Pairs stay distinct as long as each number is a single
  // digit.
  EXPECT_EQ(PlayerData::LoadWeaponUpgrade(11, 2), 5);
  // A negative car number makes an ordinary key.
  CarInfo info;
  info.cu[0] = 4;
  PlayerData::SaveCar(-1, info);
  EXPECT_EQ(Prefs::GetInt("car-1w", 0), 4);
  EXPECT_EQ(Prefs::GetString("car-1", ""), "False");
}

TEST(PlayerData, CarRecordsRoundTripAndSelectionNeverCarriesOwnership) {
  World world;
  CarInfo owned;
  owned.hasCar = true;
  owned.cu = {3, 0, 1, 2, -1, 0, 0, 0, 0, 0};
  PlayerData::SaveCar(1, owned);
  EXPECT_EQ(Prefs::GetString("car1", ""), "True");
  // The suffix e belongs to entry 2 of cu, which is 1 here.
  EXPECT_EQ(Prefs::GetInt("car1e", 0), 1);
  CarInfo back = PlayerData::GetCar(1);
  EXPECT_TRUE(back.hasCar);
  EXPECT_EQ(back.cu, owned.cu);

  // Capturing starts after the owned car is saved, so the one line counted below comes from
  // SaveSelectedCar.
  LogCapture log;
  CarInfo fitted;
  fitted.hasCar = true;
  fitted.cu = {2, 1, 1, 0, 2, 7, 7, 7, 7, 7};  // spare entries are not stored
  PlayerData::SaveSelectedCar(1, fitted);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "2");  // the weapon number alone
  EXPECT_EQ(Prefs::GetInt("car1ss", 0), 2);
  CarInfo selected = PlayerData::GetSelectedCar(1);
  // fitted went in with hasCar true; the selected record has no ownership to give back, so callers
  // must ask GetCar for it.
  EXPECT_FALSE(selected.hasCar);
  EXPECT_EQ(selected.cu, (std::array<int, 10>{2, 1, 1, 0, 2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(PlayerData::GetCar(1).cu, owned.cu);  // the owned record is a separate set of keys
}

TEST(PlayerData, OwnershipTextIgnoresCaseAndAnythingElseIsNotOwned) {
  struct Case {
    const char* stored;
    bool owned;
  };
  // The whole text has to match apart from case: a leading space or one extra letter makes the car
  // not owned.
  const Case cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"false", false},
                        {"yes", false}, {"1", false},   {"", false},     {" True", false}, {"Truee", false}};
  World world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Prefs::SetString("car0", c.stored);
    EXPECT_EQ(PlayerData::GetCar(0).hasCar, c.owned);
  }
}

TEST(PlayerData, CareerLanguageComesFromTheDeviceOnceAndIsStored) {
  RegisterGameTypes();  // so that a new engine puts LanguageIdHolder's number back to -1
  struct Case {
    SystemLanguage device;
    int expected;
  };
  // Each device gets its own World, so the language has to be worked out anew. Of these four only
  // Russian gives 1; a Chinese device gets 0, like the English one.
  for (Case c : {Case{SystemLanguage::Russian, 1}, Case{SystemLanguage::English, 0}, Case{SystemLanguage::Chinese, 0},
                 Case{SystemLanguage::German, 0}}) {
    WorldOptions o;
    o.language = c.device;
    World world(o);
    EXPECT_EQ(LanguageIdHolder::cgl, -1);
    // This has to come before the CLanguage call, because that read itself stores the key.
    EXPECT_FALSE(Prefs::HasKey("cLanguage"));
    EXPECT_EQ(PlayerData::CLanguage(), c.expected);
    EXPECT_EQ(Prefs::GetInt("cLanguage", -1), c.expected);
    EXPECT_EQ(LanguageIdHolder::cgl, c.expected);
  }
  World world;
  PlayerData::SetCLanguage(2);
  EXPECT_EQ(PlayerData::CLanguage(), 2);
  EXPECT_EQ(LanguageIdHolder::cgl, 2);
}

TEST(PlayerData, NewGameKeepsOnlyTheFourSettings) {
  WorldOptions o;
  o.language = SystemLanguage::Russian;
  World world(o);
  PlayerData::SetCMusic(4);
  PlayerData::SetCDifficulty(2);
  PlayerData::SetPlayerMoney(900);
  PlayerData::SaveCHealth(0, 40);
  // These two keys are not written through PlayerData: the session screens keep the best score and
  // the screen language there. They show that the wipe covers the whole store and not just the
  // career keys.
  Prefs::SetInt("s", 120);
  Prefs::SetInt("cgl", 1);
  // The settings survive with the values their getters give, defaults included, so a setting that
  // had no key before has one afterwards.
  PlayerData::NewGame();
  EXPECT_EQ(Prefs::GetInt("cLanguage", -1), 1);  // computed from the device, never stored before
  EXPECT_EQ(Prefs::GetInt("cMusic", -1), 4);
  EXPECT_EQ(Prefs::GetInt("cDifficulty", -1), 2);
  EXPECT_EQ(Prefs::GetInt("cControls", -1), 0);  // its default, now stored
  EXPECT_EQ(PlayerData::PlayerMoney(), -1);
  EXPECT_EQ(PlayerData::LoadCHealth(0), -1);
  EXPECT_FALSE(Prefs::HasKey("s"));
  EXPECT_FALSE(Prefs::HasKey("cgl"));
}

}  // namespace
}  // namespace gw::testing
