/*
 * Drives the entity pool through spawn, park and respawn, then reads its counts and the clones'
 * own state to see what happened. A fixture loads one template into a fresh world, and a probe
 * component on it records each wake and sleep, so a clone shows both how often it was activated
 * and where it stood at that moment. Spawns draw on parked clones first, then on clones reserved
 * ahead, then on new ones. Delays and deferred destruction advance only as the tests step the
 * world, at 60 steps to the second.
 */
#include <gtest/gtest.h>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/data/SceneLoader.h"
#include "platform/pool/EntityPool.h"
#include "platform/pool/PoolTypes.h"
#include "support/World.h"

namespace gw {

// Counts activations and remembers where the entity stood when it woke.
class PoolLifeProbe final : public Component {
  GW_COMPONENT(PoolLifeProbe, Component)
  int enables = 0;
  int disables = 0;
  // Overwritten at each activation, so after a respawn it holds the latest place, not the first.
  Vec3 enabledAt{0};
  void OnEnable() override {
    ++enables;
    enabledAt = transform().position();
  }
  void OnDisable() override { ++disables; }
};
GW_REGISTER(PoolLifeProbe)

namespace {

// GoogleTest builds a new fixture for each test, so no clones or counts carry over from one test
// to the next.
class EntityPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template text names its component by type, so registration has to come before the load.
    RegisterPlatformPoolTypes();
    RegisterTypes<PoolLifeProbe>();
    templ = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Enemy", "active": true,
      "components": [{"type": "PoolLifeProbe"}], "children": [{"name": "Body"}]})", "Enemy.json");
  }
  // Spawn and Despawn are static, but the counts are read from the pool instance of this test's
  // engine.
  EntityPool& pool() { return world.engine().GetSystem<EntityPool>(); }
  testing::World world;
  Entity* templ = nullptr;
};

TEST_F(EntityPoolTest, SpawnClonesThenReusesParkedClones) {
  // A yaw of 90 degrees turns forward from +z to +x, which is why forward is compared with kRight
  // below.
  const Quat turned = math::Euler(0, 90, 0);
  Entity* a = EntityPool::Spawn(*templ, {1, 0, 2}, turned);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, templ);
  EXPECT_TRUE(a->activeInHierarchy());
  // The probe copies the position inside OnEnable, so this fails if the pool activates a clone
  // first and moves it afterwards.
  EXPECT_EQ(a->GetComponent<PoolLifeProbe>()->enabledAt, Vec3(1, 0, 2)) << "placed before it woke";
  EXPECT_NEAR(math::Angle(a->transform().forward(), math::kRight), 0.0f, 0.01f);
  EXPECT_TRUE(EntityPool::IsSpawned(a));

  Entity* b = EntityPool::Spawn(*templ, {5, 0, 5}, math::Identity());
  EXPECT_NE(a, b) << "a handed-out clone is never handed out twice";
  EXPECT_EQ(pool().cloneCount(*templ), 2);

  EntityPool::Despawn(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(EntityPool::IsSpawned(a));
  EXPECT_EQ(pool().parkedCount(*templ), 1);
  EXPECT_EQ(a->GetComponent<PoolLifeProbe>()->disables, 1);
  EntityPool::Despawn(a);  // already parked: nothing happens
  EXPECT_EQ(pool().parkedCount(*templ), 1);

  Entity* again = EntityPool::Spawn(*templ, {-3, 0, 7}, math::Identity());
  EXPECT_EQ(again, a);
  EXPECT_TRUE(again->activeInHierarchy());
  auto* probe = again->GetComponent<PoolLifeProbe>();
  // One activation from the first spawn and one from this one; the component survives parking with
  // its counters intact.
  EXPECT_EQ(probe->enables, 2) << "each spawn is a fresh activation";
  EXPECT_EQ(probe->enabledAt, Vec3(-3, 0, 7));
  EXPECT_EQ(pool().parkedCount(*templ), 0);
  // cloneCount covers parked and handed-out clones alike, so reuse leaves it at two.
  EXPECT_EQ(pool().cloneCount(*templ), 2);
}

// Clones made ahead lie unwoken until handed out, go after the parked ones, wake as new clones
// do, and stand at the end of the scene's order as if made at the spawn.
TEST_F(EntityPoolTest, ReservedClonesWaitUnwokenAndAreHandedOutAfterParkedOnes) {
  Entity* first = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EntityPool::Despawn(first);
  EntityPool::Reserve(*templ, 3);
  EXPECT_EQ(pool().readyCount(*templ), 2) << "the parked clone counts toward the three";
  EntityPool::Reserve(*templ, 3);
  EXPECT_EQ(pool().readyCount(*templ), 2) << "a second call adds nothing";
  // The filter passes over the template, the parked clone, which has already woken once, and the
  // "Body" children, which carry no probe.
  for (const auto& e : world.scene().entities())
    if (e && e.get() != first && !e->isTemplate() && e->name == "Enemy") {
      EXPECT_FALSE(e->activeInHierarchy());
      EXPECT_EQ(e->GetComponent<PoolLifeProbe>()->enables, 0);
    }
  // Created after the reserve, so the order check below can tell a clone that moved to the end
  // from one still in its original place.
  world.CreateEntity("Made later");

  EXPECT_EQ(EntityPool::Spawn(*templ, {1, 0, 0}, math::Identity()), first) << "parked ones first";
  Entity* ready = EntityPool::Spawn(*templ, {2, 0, 3}, math::Identity());
  ASSERT_NE(ready, nullptr);
  EXPECT_TRUE(ready->activeInHierarchy());
  EXPECT_EQ(ready->GetComponent<PoolLifeProbe>()->enables, 1);
  EXPECT_EQ(ready->GetComponent<PoolLifeProbe>()->enabledAt, Vec3(2, 0, 3)) << "placed before it woke";
  EXPECT_TRUE(EntityPool::IsSpawned(ready));
  EXPECT_EQ(pool().readyCount(*templ), 1);
  const auto& list = world.scene().entities();
  // Guards the unsigned size() - 2 below, which would wrap around on a shorter list.
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[list.size() - 2].get(), ready) << "the clone and its child moved behind the entity made later";
  EXPECT_EQ(list.back()->name, "Body");

  EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EXPECT_EQ(pool().readyCount(*templ), 0);
  EXPECT_NE(EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity()), nullptr) << "then new clones as before";
  // One clone from the first spawn, two from the reserve and one made once both supplies ran out.
  EXPECT_EQ(pool().cloneCount(*templ), 4);
}

// The pool's lookup takes nodes made ahead with the clones; through spawns, parks, a clone
// destroyed and new clones past the reserve, it knows exactly the clones it handed out.
TEST_F(EntityPoolTest, LookupKnowsEveryCloneThroughReservedAndNewOnes) {
  EntityPool::Reserve(*templ, 3);
  std::vector<Entity*> out;
  // The first three spawns use up the reserve and the last two make new clones, so out[1] comes
  // from the reserve and out[3] does not.
  for (int i = 0; i < 5; ++i) out.push_back(EntityPool::Spawn(*templ, {float(i), 0, 0}, math::Identity()));
  for (Entity* e : out) EXPECT_TRUE(EntityPool::IsSpawned(e));
  EXPECT_FALSE(pool().IsPooled(templ));
  EntityPool::Despawn(out[1]);
  EXPECT_FALSE(EntityPool::IsSpawned(out[1]));
  EXPECT_TRUE(pool().IsPooled(out[1]));
  // From here out[3] dangles, so the loop further down leaves it out.
  DestroyImmediate(out[3]);
  world.Step(300);  // the pool's sweep forgets the destroyed clone
  EntityPool::Reserve(*templ, 2);  // one parked, one more made ahead
  Entity* back = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EXPECT_EQ(back, out[1]);
  Entity* fresh = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EXPECT_TRUE(EntityPool::IsSpawned(fresh));
  for (Entity* e : {out[0], out[1], out[2], out[4], fresh}) EXPECT_TRUE(EntityPool::IsSpawned(e));
  // Five clones, less the destroyed one, plus the one the second reserve made.
  EXPECT_EQ(pool().cloneCount(*templ), 5);
  Entity* stranger = world.CreateEntity("Stranger");
  EXPECT_FALSE(pool().IsPooled(stranger));
}

TEST_F(EntityPoolTest, DelayedDespawnRunsOnScaledTime) {
  Entity* e = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EntityPool::Despawn(e, 0.5f);
  // 0.5 s is 30 steps: after 29 the clone is still out, and the next one parks it.
  world.Step(29);
  EXPECT_TRUE(e->activeSelf());
  EXPECT_TRUE(EntityPool::IsSpawned(e));
  world.Step(1);
  EXPECT_FALSE(e->activeSelf());
  EXPECT_EQ(pool().parkedCount(*templ), 1);

  // At half speed the same delay takes twice the frames.
  Entity* f = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EXPECT_EQ(f, e);
  // Each step now adds 1/120 s of scaled time, so 0.5 s takes 60 steps.
  Time::SetTimeScale(0.5f);
  EntityPool::Despawn(f, 0.5f);
  world.Step(59);
  EXPECT_TRUE(f->activeSelf());
  world.Step(1);
  EXPECT_FALSE(f->activeSelf());
  // The scale is set through a static call rather than the fixture, so the test restores normal
  // speed itself.
  Time::SetTimeScale(1.0f);
}

TEST_F(EntityPoolTest, EntitiesThePoolDidNotHandOutAreDestroyed) {
  // Made from the pool's own template but not by the pool: what decides between parking and
  // destroying is who handed the entity out.
  Entity* stranger = world.scene().Instantiate(*templ, Vec3(0), math::Identity());
  // The Ref turns false once its entity is destroyed, where the raw pointer would dangle.
  Ref<Entity> strangerRef = stranger;
  EntityPool::Despawn(stranger);
  world.Step();
  EXPECT_FALSE(strangerRef) << "destroyed, not parked";
  EXPECT_EQ(pool().parkedCount(*templ), 0);

  Entity* late = world.CreateEntity("Late");
  Ref<Entity> lateRef = late;
  EntityPool::Despawn(late, 0.25f);
  // 0.25 s is 15 steps, so the entity must outlive 14; the two that follow cover the due step and
  // one to spare.
  world.Step(14);
  EXPECT_TRUE(lateRef);
  world.Step(2);
  EXPECT_FALSE(lateRef);
  EntityPool::Despawn(nullptr);  // harmless
}

TEST_F(EntityPoolTest, DestroyedParkedClonesAreReplaced) {
  Entity* a = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EntityPool::Despawn(a);
  Destroy(a);
  world.Step();
  EXPECT_EQ(pool().parkedCount(*templ), 0);
  Entity* b = EntityPool::Spawn(*templ, {1, 0, 0}, math::Identity());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->activeInHierarchy());
  // The destroyed clone has dropped out of the count, leaving only its replacement.
  EXPECT_EQ(pool().cloneCount(*templ), 1);
}

TEST_F(EntityPoolTest, InactiveTemplatesSpawnActiveUnderTheGivenParent) {
  Entity* hidden = SceneLoader::LoadTemplateText(world.scene(), R"({"name": "Crate", "active": false,
    "components": [{"type": "PoolLifeProbe"}]})", "Crate.json");
  Entity* holder = world.CreateEntity("Holder");
  holder->transform().SetPosition({10, 0, 0});
  // The position is in world space even with a parent: taken as local to the holder at x = 10, the
  // clone would end up at x = 22.
  Entity* c = EntityPool::Spawn(*hidden, {12, 1, 0}, math::Identity(), &holder->transform());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->activeInHierarchy());
  EXPECT_EQ(c->transform().parent(), &holder->transform());
  EXPECT_EQ(c->transform().position(), Vec3(12, 1, 0));
  EXPECT_EQ(c->GetComponent<PoolLifeProbe>()->enables, 1);
  // Separate templates keep separate pools.
  EntityPool::Despawn(c);
  Entity* enemy = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EXPECT_NE(enemy, c);
}

TEST_F(EntityPoolTest, RepeatedDespawnsKeepTheEarliestAndASpawnCancelsThem) {
  // A despawn asked for while a delayed one is pending keeps the earlier time.
  Entity* e = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  EntityPool::Despawn(e, 1.0f);
  EntityPool::Despawn(e, 0.2f);
  EntityPool::Despawn(e, 3.0f);
  // 0.2 s is 12 steps: the second call brought the 1 s time forward, and the third, at 3 s, did
  // not push it back.
  world.Step(12);
  EXPECT_FALSE(e->activeSelf());
  // Spawned again before an old timer would have fired: the old timer is gone.
  Entity* again = EntityPool::Spawn(*templ, {0, 0, 0}, math::Identity());
  ASSERT_EQ(again, e);
  // Runs past both the 1 s and the 3 s marks, so a timer left from either call would have parked
  // the clone again.
  world.RunSeconds(3.5);
  EXPECT_TRUE(again->activeSelf());
}

}  // namespace
}  // namespace gw
