/*
 * Loads two scenes in turn, each holding one MissionManager, and follows two statics across them:
 * MissionManager::instance, which moves on to the newer component, and
 * GoogleMobileAdsManager::googleMobileAdsManager, which keeps the entity it got during the first
 * load.
 */
#include <gtest/gtest.h>

#include "ads/GoogleMobileAdsManager.h"
#include "game/GameTypes.h"
#include "missions/MissionManager.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "support/World.h"

namespace gw::testing {
namespace {

TEST(LevelSettings, RegistersAtCreationWithItsDefaultsAndStartsTheAdsOnce) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  World world;
  world.LoadSceneText(R"({"entities": [{"name": "Level", "components": [{"type": "MissionManager"}]}]})");
  MissionManager* m = MissionManager::instance.get();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->collisionDamadeVolume, 10);
  EXPECT_FLOAT_EQ(m->spawnDistance, 50);
  EXPECT_FLOAT_EQ(m->aiDamageEasy, 0.75f);
  EXPECT_FLOAT_EQ(m->aiHealthHard, 1.5f);
  EXPECT_TRUE(GoogleMobileAdsManager::isInit);
  ASSERT_NE(GoogleMobileAdsManager::googleMobileAdsManager.get(), nullptr);
  // Kept as a plain address so that the check after the second load compares identity: an equal
  // pointer means the ads manager still sits on the entity made by the first load.
  Entity* adsEntity = &GoogleMobileAdsManager::googleMobileAdsManager->entity();

  // A second level settings component (the next load of the level) replaces the first and does
  // not start the ads again.
  world.LoadSceneText(R"({"entities": [{"name": "Level2", "components": [{"type": "MissionManager", "spawnDistance": 80}]}]})");
  EXPECT_FLOAT_EQ(MissionManager::instance->spawnDistance, 80);
  EXPECT_EQ(&GoogleMobileAdsManager::googleMobileAdsManager->entity(), adsEntity);
  EXPECT_EQ(world.scene().FindObjectsOfType<GoogleMobileAdsManager>().size(), 1u);
}

}  // namespace
}  // namespace gw::testing
