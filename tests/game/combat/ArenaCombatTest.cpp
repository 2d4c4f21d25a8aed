/*
 * Loads the arena scene and checks it as a running whole. One test takes the weapon choices in
 * turn, fits the gun, starts the session, holds the fire axis down and compares the gun with its
 * twin; the other looks up the pools, barrels and water. Both register the types before a World
 * loads the scene.
 */
#include <gtest/gtest.h>

#include <memory>

#include "combat/ExplosiveBarrel.h"
#include "platform/audio/AudioSource.h"
#include "combat/Weapon.h"
#include "combat/WeaponChoice.h"
#include "combat/WeaponEffects.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "pools/PoolsManager.h"
#include "session/GuiManager.h"
#include "support/World.h"
#include "vehicle/SharedHoldButtonAxis.h"

namespace gw::testing {
namespace {

// The real arena with everything combat places in it, each gun fitted the way --weapon fits it.
TEST(ArenaCombat, EveryGunFitsStartsAndFiresInTheArena) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  for (const std::string& type : combat::WeaponChoices()) {
    SCOPED_TRACE(type);
    // A new World for each type, so that the guns of one round cannot turn up in the next round's
    // search.
    auto world = std::make_unique<World>();
    world->LoadScene("arena");
    ASSERT_TRUE(combat::FitWeapon(world->engine(), type));
    world->Step();
    GuiManager::myGuiManager->SetSC();  // the start action
    world->Step(2);

    std::vector<Weapon*> guns = FindObjectsOfType<Weapon>();
    ASSERT_EQ(guns.size(), 2u) << "the gun and its mirrored twin";
    EXPECT_EQ(EnumNames<WeaponType>::names[static_cast<std::size_t>(guns[0]->weaponType)], type);
    // A gun without weaponFX counts as silent, so the sum is 1 only when exactly one of the two
    // has an unmuted source.
    int heard = 0;
    for (Weapon* g : guns) heard += g->weaponFX && !g->weaponFX->aSource->mute ? 1 : 0;
    EXPECT_EQ(heard, 1) << "one of the two is heard";

    const int before = guns[0]->bullets;
    // pressing is static and outlives the World, so it has to be released before the next type. No
    // ASSERT stands between the two writes, since its early return would leave the button held.
    SharedHoldButtonAxis::pressing = true;
    world->RunSeconds(2);
    SharedHoldButtonAxis::pressing = false;
    EXPECT_LT(guns[0]->bullets, before);
    EXPECT_EQ(guns[1]->bullets, guns[0]->bullets) << "the twin fires in step";
  }
}

TEST(ArenaCombat, TheArenaHoldsThePoolsBarrelsAndHazards) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  World world;
  world.LoadScene("arena");
  world.Step();
  PoolsManager* pools = PoolsManager::Instance();
  EXPECT_EQ(pools->entity().name, "Pools");
  for (const char* name : {"PistolMuzzleFire", "ImpactMetalH", "ImpactMetal10", "ImpactMetal", "ImpactFlesh", "MuzzleFlash"}) {
    SCOPED_TRACE(name);
    Pool* p = (*pools)[name];
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->leftCount(), 0);
  }
  EXPECT_GE(FindObjectsOfType<ExplosiveBarrel>().size(), 9u);
  EXPECT_NE(FindActiveEntity("Water"), nullptr);
}

}  // namespace
}  // namespace gw::testing
