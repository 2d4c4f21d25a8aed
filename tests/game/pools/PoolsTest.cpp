/*
 * Runs the pools inside a live test world: a Spark template is loaded, a PoolsManager gets a Pool
 * for it, and one world step fills that pool with parked clones. The tests then move clones
 * between the parked and the handed-out side, by name, by template or on the pool itself, and
 * check the counts, transforms, log lines and notes that result. Registry calls are static and
 * reach the PoolsManager in the scene, so the fixture has to create one before a spawn can
 * succeed.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/data/SceneLoader.h"
#include "pools/DespawnIn.h"
#include "pools/Extentions.h"
#include "pools/PoolsManager.h"
#include "pools/Singleton.h"
#include "support/World.h"

namespace gw {

// Counts the pools' notifications to the entity it sits on.
class PoolNoteCounter final : public Component {
  GW_COMPONENT(PoolNoteCounter, Component)
  int spawns = 0;
  int despawns = 0;
  void OnSpawn() { ++spawns; }
  void OnDespawn() { ++despawns; }
  static void Reflect(TypeBuilder<PoolNoteCounter>& t) {
    t.Methods<&PoolNoteCounter::OnSpawn, &PoolNoteCounter::OnDespawn>();
  }
};
GW_REGISTER(PoolNoteCounter)

// A scene-unique type with no live instance: the base accessor says so and gives null.
class LonelyThing final : public Singleton<LonelyThing> {
  GW_COMPONENT(LonelyThing, Singleton<LonelyThing>)
};
GW_REGISTER(LonelyThing)

namespace {

// GoogleTest builds a new fixture object for each test, so registry is null until OnePool or the
// test itself assigns it.
class Pools : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    // The Spark text below names PoolNoteCounter as a component type, so the type is registered
    // before the template is read.
    RegisterTypes<PoolNoteCounter>();
    spark = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Spark", "active": true,
      "components": [{"type": "PoolNoteCounter"}]})", "Spark.json");
  }
  // A registry in the scene with one pool of `size` sparks, filled by its first frame.
  Pool& OnePool(int size, DespawnMode mode = DespawnMode::Deactivate, bool growth = false) {
    registry = world.CreateEntity("Pools")->AddComponent<PoolsManager>();
    Pool p(spark);
    p.size = size;
    p.mode = mode;
    p.allowGrowth = growth;
    // push_back copies p, so later changes to p would not reach the registry. Callers get a
    // reference to the listed copy instead, which is valid only while that pool stays in the list.
    registry->pools.push_back(p);
    // This frame is what fills the pool, which lets tests read leftCount() straight after OnePool.
    world.Step();
    return registry->pools.front();
  }
  // Goes through the static call by name with no rotation. Gives null when the pool has nothing
  // left or when no listed pool carries the name.
  Entity* SpawnByName(Vec3 at = Vec3(0)) { return PoolsManager::Spawn("Spark", at, math::Identity()); }

  testing::World world;
  Entity* spark = nullptr;
  PoolsManager* registry = nullptr;
};

// The root's name is the template's name plus "_Root", and it hangs under one shared entity called
// Instances. A pool of 3 therefore shows as three inactive children of Instances/Spark_Root.
TEST_F(Pools, SetUpParksClonesNamedLikeTheTemplateUnderTheirRoot) {
  Pool& pool = OnePool(3);
  EXPECT_EQ(pool.leftCount(), 3);
  EXPECT_EQ(pool.spawnedCount(), 0);
  Entity* instances = FindActiveEntity("Instances");
  ASSERT_NE(instances, nullptr);
  Transform* root = instances->transform().Find("Spark_Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(pool.m_Root.get(), root);
  ASSERT_EQ(root->childCount(), 3);
  for (Transform* c : root->children()) {
    EXPECT_EQ(c->entity().name, "Spark");
    EXPECT_FALSE(c->entity().activeSelf());
  }
}

TEST_F(Pools, AnExhaustedPoolHandsOutNothingAndSaysSoByName) {
  Pool& pool = OnePool(3);
  LogCapture log;
  // Empties the pool of 3. Of the three failing calls that follow, by name, by template and on the
  // pool, the first and the last log a line, so the count reads 1, 1, 2.
  for (int i = 0; i < 3; ++i) EXPECT_NE(SpawnByName(), nullptr);
  EXPECT_EQ(SpawnByName(), nullptr);
  EXPECT_EQ(log.Count("No such object left"), 1);
  EXPECT_EQ(PoolsManager::Spawn(spark, Vec3(0), math::Identity()), nullptr);
  EXPECT_EQ(log.Count("No such object left"), 1) << "the spawn by template stays silent";
  EXPECT_EQ(pool.Spawn(Vec3(0), math::Identity()), nullptr);
  EXPECT_EQ(log.Count("No such object left"), 2);
  EXPECT_EQ(pool.size, 3);
}

TEST_F(Pools, GrowthClonesOneMoreAndRaisesTheSize) {
  Pool& pool = OnePool(3, DespawnMode::Deactivate, true);
  LogCapture log;
  // The first three spawns use up the parked clones; the fourth finds none and grows the pool from
  // 3 to 4.
  for (int i = 0; i < 4; ++i) EXPECT_NE(SpawnByName(), nullptr);
  EXPECT_EQ(pool.size, 4);
  EXPECT_EQ(pool.totalCount(), 4);
  EXPECT_TRUE(log.Contains("New object of Sparkadded"));
  registry->debugMessages = false;  // either flag silences the line
  EXPECT_NE(SpawnByName(), nullptr);
  EXPECT_EQ(log.Count("New object of Sparkadded"), 1);
}

TEST_F(Pools, SpawnPlacesAndNotifiesAndHandsOutTheLongestParked) {
  Pool& pool = OnePool(2);
  Entity* first = SpawnByName({1, 2, 3});
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_EQ(first->transform().position(), Vec3(1, 2, 3));
  EXPECT_EQ(first->GetComponent<PoolNoteCounter>()->spawns, 1);
  // Read while first is still out, so the head is the clone that has not been used yet. When first
  // comes back it queues behind this one and is handed out second.
  Entity* other = pool.despawned.front().get();
  PoolsManager::Despawn(first);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->transform().parent(), pool.m_Root.get());
  EXPECT_EQ(SpawnByName(), other) << "the head of the parked list goes first";
  EXPECT_EQ(PoolsManager::Spawn(spark, Vec3(0), math::Identity()), first) << "by template, the same pool";
}

TEST_F(Pools, ATypedSpawnGivesTheComponent) {
  Pool& pool = OnePool(2);
  // The pool holds two: this call takes one and the next takes the other, so the third finds
  // nothing parked and the typed form gives null as well.
  EXPECT_NE(pool.Spawn<PoolNoteCounter>(Vec3(0), math::Identity()), nullptr);
  EXPECT_NE(Extentions::Spawn<PoolNoteCounter>(spark, Vec3(0), math::Identity()), nullptr);
  EXPECT_EQ(Extentions::Spawn<PoolNoteCounter>(spark, Vec3(0), math::Identity()), nullptr);
}

// In this mode the active flag does not tell a parked clone from one in use; the position and the
// pool's own lists do.
TEST_F(Pools, MoveModeParksActiveAtTheParkPosition) {
  Pool& pool = OnePool(2, DespawnMode::Move);
  for (const Ref<Entity>& r : pool.despawned) {
    EXPECT_TRUE(r->activeSelf());
    EXPECT_EQ(r->transform().position(), Vec3(-100, -100, -100));
  }
  Entity* e = SpawnByName({4, 0, 4});
  ASSERT_NE(e, nullptr);
  // Through the registry the entity hears "OnDespawn" before it is parked and again after.
  Extentions::Despawn(e);
  EXPECT_EQ(e->GetComponent<PoolNoteCounter>()->despawns, 2);
  EXPECT_TRUE(e->activeSelf());
  EXPECT_EQ(e->transform().position(), Vec3(-100, -100, -100));
}

TEST_F(Pools, AReturnedCloneReturnedAgainChangesNothing) {
  Pool& pool = OnePool(2, DespawnMode::Move);
  Entity* e = SpawnByName();
  PoolsManager::Despawn(e);
  PoolsManager::Despawn(e);
  EXPECT_EQ(pool.leftCount(), 2);
  EXPECT_EQ(pool.spawnedCount(), 0);
  // The first return gives two notes, the registry's and the one at parking. The second finds the
  // clone already parked and adds the registry's alone: 2 + 1 = 3.
  EXPECT_EQ(e->GetComponent<PoolNoteCounter>()->despawns, 3) << "only the registry's first note the second time";
  // An entity that merely shares the template's name. It gets the registry's note but is not taken
  // into the pool, so the parked count holds at 2.
  Entity* stranger = world.CreateEntity("Spark");
  stranger->AddComponent<PoolNoteCounter>();
  PoolsManager::Despawn(stranger);
  EXPECT_EQ(stranger->GetComponent<PoolNoteCounter>()->despawns, 1);
  EXPECT_EQ(pool.leftCount(), 2);
}

// Unlike a spawn by name from an exhausted pool, these refusals leave no log line, so the null
// result is the only sign a caller gets.
TEST_F(Pools, UnknownNamesAndTemplatesGiveNothingSilently) {
  OnePool(1);
  LogCapture log;
  EXPECT_EQ(PoolsManager::Spawn("Smoke", Vec3(0), math::Identity()), nullptr);
  EXPECT_EQ(PoolsManager::Spawn(nullptr, Vec3(0), math::Identity()), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Pools, DespawnAllTakesBackEveryHandedOutEntity) {
  Pool& pool = OnePool(5);
  for (int i = 0; i < 5; ++i) SpawnByName();
  EXPECT_EQ(pool.spawnedCount(), 5);
  PoolsManager::DespawnAll();
  EXPECT_EQ(pool.spawnedCount(), 0);
  EXPECT_EQ(pool.leftCount(), 5);
}

TEST_F(Pools, ClearAndDestroyDestroysOnlyTheParked) {
  Pool& pool = OnePool(3);
  // One of three clones is out, which leaves two parked for the call below to destroy. The one in
  // use stays counted and active, and it is not under the root because spawning unparented it.
  Entity* out = SpawnByName();
  pool.ClearAndDestroy();
  EXPECT_EQ(pool.leftCount(), 0);
  EXPECT_EQ(pool.spawnedCount(), 1);
  EXPECT_TRUE(out->activeSelf());
  EXPECT_EQ(pool.m_Root->childCount(), 0);
}

TEST_F(Pools, AParkedCloneDestroyedBehindThePoolsBackBlocksItWithoutACrash) {
  Pool& pool = OnePool(2);
  // The entity dies but its Ref stays in the list, so leftCount() counts entries and not living
  // clones.
  world.scene().DestroyImmediate(pool.despawned.front().get());
  EXPECT_EQ(SpawnByName(), nullptr);
  EXPECT_EQ(pool.leftCount(), 2) << "the dead entry stays at the head";
}

TEST_F(Pools, DespawnInReturnsTheEntityItsTimeAfterEverySpawn) {
  Entity* timed = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Flash", "active": true,
      "components": [{"type": "DespawnIn", "time": 1.5}]})", "Flash.json");
  registry = world.CreateEntity("Pools")->AddComponent<PoolsManager>();
  Pool p(timed);
  p.size = 1;
  registry->pools.push_back(p);
  world.Step();
  Pool& pool = registry->pools.front();
  // With a pool of one, the second round must reuse the clone returned by the first, which shows
  // that the countdown starts afresh at each spawn.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Entity* e = PoolsManager::Spawn("Flash", Vec3(0), math::Identity());
    ASSERT_NE(e, nullptr);
    // 1.4 s is short of the 1.5 s set in the template; the further 0.15 s brings the total to 1.55
    // s, just past it.
    world.RunSeconds(1.4);
    EXPECT_TRUE(e->activeSelf());
    world.RunSeconds(0.15);
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(pool.leftCount(), 1);
  }
  // No countdown outlives the despawn it caused.
  EXPECT_EQ(world.scene().routineCount(), 0u);
}

TEST_F(Pools, InstanceMakesARegistryWhenTheSceneHasNone) {
  PoolsManager* made = PoolsManager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->entity().name, "Pool manager");
  EXPECT_TRUE(made->pools.empty());
  EXPECT_TRUE(made->debugMessages);
  EXPECT_TRUE(made->spawnDespawnMessages);
  EXPECT_EQ(PoolsManager::Instance(), made);
  EXPECT_EQ(SpawnByName(), nullptr);
  // CreatePool also lists the new pool, which is why the lookup by name finds it before
  // RegisterPool is called.
  Pool* created = PoolsManager::CreatePool(spark);
  EXPECT_EQ(created->size, 1);
  EXPECT_FALSE(created->m_Root) << "no root until Initialize";
  EXPECT_EQ((*made)["Spark"], created);
  PoolsManager::RegisterPool(*created);
  EXPECT_EQ(made->pools.size(), 1u) << "a pool already listed is not added twice";
  EXPECT_EQ(made->Templates(), std::vector<Entity*>{spark});
  // The list holds pools by value, so created must not be used after this call.
  PoolsManager::RemovePool("Spark");
  EXPECT_TRUE(made->pools.empty());
}

// PoolsManager::Instance makes a missing registry, while this plain accessor only reports the
// absence. A component added afterwards is found by the same call.
TEST_F(Pools, TheSingletonAccessorReportsAMissingInstance) {
  world.ExpectErrors({"An instance of LonelyThing is needed in the scene, but there is none."});
  LogCapture log;
  EXPECT_EQ(LonelyThing::Instance(), nullptr);
  EXPECT_EQ(log.ErrorCount(), 1);
  LonelyThing* live = world.CreateEntity("Thing")->AddComponent<LonelyThing>();
  EXPECT_EQ(LonelyThing::Instance(), live);
}

TEST_F(Pools, PoolsReadFromSceneData) {
  world.LoadSceneText(R"({"entities": [
    {"name": "Pools", "components": [{"type": "PoolsManager", "pools": [
      {"template": {"template": "ImpactMetal"}, "size": 2, "mode": "Move"}]}]}]})");
  // Loading only lists the pool; as with pools built in code, a frame has to run before its clones
  // are counted.
  world.Step();
  PoolsManager* live = PoolsManager::Instance();
  ASSERT_EQ(live->pools.size(), 1u);
  EXPECT_EQ(live->pools[0].poolName(), "ImpactMetal");
  EXPECT_EQ(live->pools[0].leftCount(), 2);
}

}  // namespace
}  // namespace gw
