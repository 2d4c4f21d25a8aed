// The raw spelling of every stored key, against the store itself: a typo made the same way in a
// getter and its setter would pass every round trip, but not this table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/KeyValueStore.h"
#include "platform/core/Engine.h"
#include "session/PlayerData.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// One row of the table: a raw key with a setter and a getter whose other arguments are already
// bound, so that one loop can drive them all.
struct Key {
  const char* raw;                     // the key as the store holds it
  std::function<void(int)> write;      // through PlayerData
  std::function<int()> read;           // through PlayerData
};

// The other entries hold -1, so a value saved under a neighbour's key shows up as -1 instead of
// the number written. The entry must be below 10, the size of cu, as the index is not checked.
CarInfo WithEntry(std::size_t entry, int v) {
  CarInfo c;
  c.cu.fill(-1);
  c.cu[entry] = v;
  return c;
}

TEST(StoredKeys, EveryKeyIsSpelledAsStoredBothWays) {
  // In the rows for the current state the other two arguments are -7, so a mixed-up order stores
  // -7 where 5 is expected.
  const Key keys[] = {
      {"playerMoney", PlayerData::SetPlayerMoney, PlayerData::PlayerMoney},
      {"playerCCar", PlayerData::SetPlayerCCar, PlayerData::PlayerCCar},
      {"cLanguage", PlayerData::SetCLanguage, PlayerData::CLanguage},
      {"cControls", PlayerData::SetCControls, PlayerData::CControls},
      {"cDifficulty", PlayerData::SetCDifficulty, PlayerData::CDifficulty},
      {"cMusic", PlayerData::SetCMusic, PlayerData::CMusic},
      {"cMission", PlayerData::SetCMission, PlayerData::CMission},
      {"cShow", PlayerData::SetComixShow, PlayerData::ComixShow},
      {"c_Money", [](int v) { PlayerData::SaveCurrentState(v, -7, -7); }, [] { return PlayerData::LoadCurrentState()[0]; }},
      {"c_Bullets", [](int v) { PlayerData::SaveCurrentState(-7, v, -7); }, [] { return PlayerData::LoadCurrentState()[1]; }},
      {"c_Health", [](int v) { PlayerData::SaveCurrentState(-7, -7, v); }, [] { return PlayerData::LoadCurrentState()[2]; }},
      {"car2w", [](int v) { PlayerData::SaveCar(2, WithEntry(0, v)); }, [] { return PlayerData::GetCar(2).cu[0]; }},
      {"car2a", [](int v) { PlayerData::SaveCar(2, WithEntry(1, v)); }, [] { return PlayerData::GetCar(2).cu[1]; }},
      {"car2e", [](int v) { PlayerData::SaveCar(2, WithEntry(2, v)); }, [] { return PlayerData::GetCar(2).cu[2]; }},
      {"car2b", [](int v) { PlayerData::SaveCar(2, WithEntry(3, v)); }, [] { return PlayerData::GetCar(2).cu[3]; }},
      {"car2s", [](int v) { PlayerData::SaveCar(2, WithEntry(4, v)); }, [] { return PlayerData::GetCar(2).cu[4]; }},
      {"car1ws", [](int v) { PlayerData::SaveSelectedCar(1, WithEntry(0, v)); }, [] { return PlayerData::GetSelectedCar(1).cu[0]; }},
      {"car1as", [](int v) { PlayerData::SaveSelectedCar(1, WithEntry(1, v)); }, [] { return PlayerData::GetSelectedCar(1).cu[1]; }},
      {"car1es", [](int v) { PlayerData::SaveSelectedCar(1, WithEntry(2, v)); }, [] { return PlayerData::GetSelectedCar(1).cu[2]; }},
      {"car1bs", [](int v) { PlayerData::SaveSelectedCar(1, WithEntry(3, v)); }, [] { return PlayerData::GetSelectedCar(1).cu[3]; }},
      {"car1ss", [](int v) { PlayerData::SaveSelectedCar(1, WithEntry(4, v)); }, [] { return PlayerData::GetSelectedCar(1).cu[4]; }},
      {"wu32", [](int v) { PlayerData::SaveWeaponUpgrade(3, 2, v); }, [] { return PlayerData::LoadWeaponUpgrade(3, 2); }},
      {"CH3", [](int v) { PlayerData::SaveCHealth(3, v); }, [] { return PlayerData::LoadCHealth(3); }},
      {"CB14", [](int v) { PlayerData::SaveCBullets(1, 4, v); }, [] { return PlayerData::LoadCBullets(1, 4); }},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.raw);
    // A new store for each row. One SaveCar call writes all five car2 keys, so in a shared store
    // the row for car2a would find its key already left by the row for car2w.
    World world;
    KeyValueStore& store = world.engine().store();
    k.write(5);
    EXPECT_TRUE(store.HasKey(k.raw));
    // No row writes -100, so a missing key cannot pass for a stored value.
    EXPECT_EQ(store.GetInt(k.raw, -100), 5);
    store.SetInt(k.raw, 8);  // as an older build of the game left it
    // The 8 was put in behind PlayerData's back, so a getter that used another key, or a number
    // remembered from the write, would not return it.
    EXPECT_EQ(k.read(), 8);
  }
}

// These keys do not fit the table: ownership is stored as text, and saving an additive mission
// takes no value but stores 1.
TEST(StoredKeys, OwnershipAndAdditiveMissionsUnderTheirRawKeys) {
  World world;
  KeyValueStore& store = world.engine().store();
  CarInfo owned;
  owned.hasCar = true;
  PlayerData::SaveCar(3, owned);
  EXPECT_EQ(store.GetString("car3", ""), "True");
  // Lower case on purpose: the setter writes "True", but the getter has to accept other spellings
  // of it too.
  store.SetString("car0", "true");
  EXPECT_TRUE(PlayerData::GetCar(0).hasCar);
  PlayerData::SaveMissionAdditive(12);
  EXPECT_EQ(store.GetInt("aMission12", -100), 1);
  // A different mission from the one saved above, so the getter's 1 can only come from this raw
  // key.
  store.SetInt("aMission4", 1);
  EXPECT_EQ(PlayerData::GetMissionAdditive(4), 1);
}

}  // namespace
}  // namespace gw::testing
