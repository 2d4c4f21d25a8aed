#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/core/Entity.h"
#include "session/LevelStats.h"
#include "session/PlayerData.h"
#include "support/World.h"

namespace gw::testing {
namespace {

TEST(LevelStats, CountersActOnTheNewestInstanceAndTotalIsPaidIntoMoney) {
  RegisterGameTypes();
  World world;
  world.CreateEntity("Stats")->AddComponent<LevelStats>();
  LevelStats::AddK();
  LevelStats::AddK();
  LevelStats::AddV();
  LevelStats::AddT(10);  // no money stored: -1 + 10
  EXPECT_EQ(LevelStats::getK(), 2);
  EXPECT_EQ(LevelStats::getV(), 1);
  EXPECT_EQ(LevelStats::getT(), 10);
  EXPECT_EQ(PlayerData::PlayerMoney(), 9);
  PlayerData::SetPlayerMoney(100);  // another writer between two calls is respected
  LevelStats::AddT(-30);
  EXPECT_EQ(LevelStats::getT(), -20);
  EXPECT_EQ(PlayerData::PlayerMoney(), 70);

  // The next level's instance starts from zero.
  world.CreateEntity("Stats")->AddComponent<LevelStats>();
  EXPECT_EQ(LevelStats::getK(), 0);
  EXPECT_EQ(LevelStats::getV(), 0);
  EXPECT_EQ(LevelStats::getT(), 0);
}

}  // namespace
}  // namespace gw::testing
