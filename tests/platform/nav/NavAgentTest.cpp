/*
 * Drives NavMeshAgent components through whole world steps and checks where they end up, what they
 * report and how many agents the crowd holds. A test lays down level geometry, creates an agent,
 * gives it a destination, steps the world and reads the transform back. An agent is placed on the
 * mesh by a step, not by its creation, which is why most tests step once before the first request.
 * Step counts stand for time at 60 steps a second, so 60 * 8 is eight seconds of walking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "NavTestSupport.h"
#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/nav/NavTypes.h"
#include "support/World.h"

namespace gw {
namespace {

// GoogleTest builds a new fixture for each test, so geometry and agents added to one world do not
// carry over to the next.
class NavAgentTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPlatformNavTypes(); }
  void Level(bool wall) { nav().AddExtraGeometry(navtest::Arena(wall)); }
  NavMeshSystem& nav() { return world.engine().GetSystem<NavMeshSystem>(); }
  // The returned agent has its position but no place in the crowd yet; that takes a step with a
  // mesh within reach.
  NavMeshAgent* MakeAgent(const char* name, Vec3 at) {
    Entity* e = world.CreateEntity(name);
    e->transform().SetPosition(at);
    return e->AddComponent<NavMeshAgent>();
  }
  // Drops the height, because an agent stands on the baked surface, which may lie slightly off the
  // ground the test coordinates assume.
  static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
  testing::World world;
};

TEST_F(NavAgentTest, WalksAroundAWallToItsDestination) {
  Level(true);
  NavMeshAgent* agent = MakeAgent("Walker", {-5, 0, 0});
  const Vec3 goal{5, 0, 0};
  ASSERT_TRUE(agent->SetDestination(goal));  // asked before the agent is even placed
  bool throughWall = false;
  float widest = 0, walked = 0;
  Vec3 last = agent->transform().position();
  for (int frame = 0; frame < 60 * 12; ++frame) {
    world.Step();
    Vec3 p = agent->transform().position();
    // The wall fills |x| < 0.5 for |z| < 10, so a single frame inside that box means the agent cut
    // through it. The flag latches, since the final position alone would not show it.
    throughWall = throughWall || (std::abs(p.x) < 0.5f && std::abs(p.z) < 10.0f);
    widest = std::max(widest, std::abs(p.z));
    walked += math::Distance(Flat(p), Flat(last));
    last = p;
  }
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_LT(math::Distance(Flat(agent->transform().position()), goal), 0.3f);
  EXPECT_FALSE(throughWall);
  EXPECT_GT(widest, 10.0f) << "it went round the end of the wall";
  // The straight line is only 10 units long. Going round a wall end at z = 10 takes at least 2 *
  // sqrt(5² + 10²), about 22.4, so 20 rules out a shortcut.
  EXPECT_GT(walked, 20.0f);
  EXPECT_LT(math::Magnitude(agent->velocity()), 0.2f);
  // Facing the way it walked last (toward +x coming back in from the wall's end).
  EXPECT_GT(agent->transform().forward().x, 0.3f);
}

TEST_F(NavAgentTest, ReportsItsPathWhileWalking) {
  Level(false);
  NavMeshAgent* agent = MakeAgent("Walker", {-8, 0, 0});
  agent->speed = 2.0f;
  world.Step();
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  world.Step(30);
  EXPECT_TRUE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
  const float remaining = agent->remainingDistance();
  // On open ground the path is a straight line along z = 0, so the distance left is simply goal x
  // minus current x.
  EXPECT_NEAR(remaining, 8.0f - agent->transform().position().x, 0.2f);
  EXPECT_LE(math::Magnitude(agent->velocity()), 2.0f + 1e-3f);
  // Handing out the same destination again keeps the path; a new one asks for a search.
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  EXPECT_FALSE(agent->pathPending());
  ASSERT_TRUE(agent->SetDestination({8, 0, 1}));
  EXPECT_TRUE(agent->pathPending());
  // Until the search is done the distance is infinite, so code that tests for a small remaining
  // distance cannot take a pending request for an arrival.
  EXPECT_TRUE(std::isinf(agent->remainingDistance()));
  world.Step(30);
  EXPECT_LT(agent->remainingDistance(), remaining - 0.5f);
  EXPECT_NEAR(agent->destination().z, 1.0f, 1e-3f);
}

TEST_F(NavAgentTest, AgentsStepAsideForEachOther) {
  Level(false);
  NavMeshAgent* a = MakeAgent("A", {-6, 0, 0});
  // The small z offset keeps the two from meeting exactly head-on.
  NavMeshAgent* b = MakeAgent("B", {6, 0, 0.05f});
  world.Step();
  ASSERT_TRUE(a->SetDestination({6, 0, 0}));
  ASSERT_TRUE(b->SetDestination({-6, 0, 0}));
  // Starts above any distance in the level so that the first frame replaces it.
  float closest = 1e9f;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    world.Step();
    closest = std::min(closest, math::Distance(Flat(a->transform().position()), Flat(b->transform().position())));
  }
  // Radii 0.5 + 0.5: they pass without overlapping (a little squeeze is allowed).
  EXPECT_GT(closest, 0.85f);
  EXPECT_LT(math::Distance(Flat(a->transform().position()), {6, 0, 0}), 0.5f);
  EXPECT_LT(math::Distance(Flat(b->transform().position()), {-6, 0, 0}), 0.5f);
}

TEST_F(NavAgentTest, DisabledAgentLeavesTheCrowdAndStandsStill) {
  Level(false);
  NavMeshAgent* agent = MakeAgent("Walker", {-8, 0, 0});
  world.Step();
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  world.Step(20);
  EXPECT_EQ(nav().crowd().count(), 1);
  agent->SetEnabled(false);
  // The count is read without a step in between: disabling must take the agent out of the crowd at
  // once.
  EXPECT_EQ(nav().crowd().count(), 0);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
  const Vec3 stopped = agent->transform().position();
  world.Step(60);
  // Exact equality is intended, because nothing may write the transform of a disabled agent, not
  // even a tiny correction.
  EXPECT_EQ(agent->transform().position(), stopped);
  EXPECT_EQ(agent->velocity(), Vec3(0));

  // Back on: placed where it stands, with no path from before.
  agent->SetEnabled(true);
  world.Step(30);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(math::Distance(Flat(agent->transform().position()), Flat(stopped)), 0.05f);
}

TEST_F(NavAgentTest, DeactivatedAndDestroyedEntitiesLeaveTheCrowd) {
  Level(false);
  NavMeshAgent* parked = MakeAgent("Parked", {-3, 0, 0});
  NavMeshAgent* doomed = MakeAgent("Doomed", {3, 0, 0});
  // A Ref turns false once its entity is destroyed, so it can still be tested after the raw doomed
  // pointer has become unusable.
  Ref<Entity> doomedEntity = &doomed->entity();
  world.Step();
  EXPECT_EQ(nav().crowd().count(), 2);
  parked->SetDestination({-3, 0, 8});
  doomed->SetDestination({3, 0, 8});

  parked->entity().SetActive(false);
  EXPECT_EQ(nav().crowd().count(), 1);
  Destroy(&doomed->entity());
  world.Step(30);
  EXPECT_FALSE(doomedEntity);
  EXPECT_EQ(nav().crowd().count(), 0);
  EXPECT_EQ(nav().agentCount(), 0);
  // No step ran between the request and the deactivation, so the parked agent must still be
  // exactly at its start. Any drift toward z = 8 would mean the crowd kept moving it.
  EXPECT_EQ(Flat(parked->transform().position()), Vec3(-3, 0, 0));

  // A new agent takes a reused crowd slot: the old handle must not reach it.
  NavMeshAgent* fresh = MakeAgent("Fresh", {0, 0, 0});
  world.Step();
  EXPECT_TRUE(fresh->isOnNavMesh());
  parked->entity().SetActive(true);
  world.Step();
  EXPECT_EQ(nav().crowd().count(), 2);
  EXPECT_NE(parked->handle(), fresh->handle());
}

TEST_F(NavAgentTest, StoppedAgentBrakesAndResumes) {
  Level(false);
  NavMeshAgent* agent = MakeAgent("Walker", {-8, 0, 0});
  world.Step();
  agent->SetDestination({8, 0, 0});
  world.Step(30);
  agent->isStopped = true;
  // One second to brake; the next 30 steps then measure whether it really stands still.
  world.Step(60);
  const Vec3 held = agent->transform().position();
  world.Step(30);
  EXPECT_LT(math::Distance(agent->transform().position(), held), 0.01f);
  EXPECT_TRUE(agent->hasPath());
  // No new SetDestination here: stopping keeps the path, and clearing the flag is enough to walk
  // on.
  agent->isStopped = false;
  world.Step(60 * 6);
  EXPECT_LT(math::Distance(Flat(agent->transform().position()), {8, 0, 0}), 0.3f);
}

TEST_F(NavAgentTest, StoppingDistanceEndsTheWalkEarly) {
  Level(false);
  NavMeshAgent* agent = MakeAgent("Walker", {-8, 0, 0});
  agent->stoppingDistance = 2.0f;
  world.Step();
  agent->SetDestination({8, 0, 0});
  world.Step(60 * 8);
  // With a stopping distance of 2 the ideal resting place is x = 6. The bounds leave room for
  // braking but exclude both reaching the goal and halting far too soon.
  float left = 8.0f - agent->transform().position().x;
  EXPECT_GT(left, 1.0f);
  EXPECT_LT(left, 2.5f);
}

TEST_F(NavAgentTest, WarpMovesAndDropsThePath) {
  Level(false);
  NavMeshAgent* agent = MakeAgent("Walker", {-8, 0, 0});
  world.Step();
  agent->SetDestination({8, 0, 0});
  world.Step(10);
  // Warp moves the transform immediately. The steps that follow check that the old destination no
  // longer pulls the agent away.
  ASSERT_TRUE(agent->Warp({0, 0, 10}));
  EXPECT_LT(math::Distance(Flat(agent->transform().position()), {0, 0, 10}), 0.01f);
  EXPECT_FALSE(agent->hasPath());
  world.Step(30);
  EXPECT_LT(math::Distance(Flat(agent->transform().position()), {0, 0, 10}), 0.01f);
  EXPECT_FALSE(agent->Warp({0, 0, 60})) << "far off the mesh";
}

TEST_F(NavAgentTest, SpeedAndRadiusComeFromSceneData) {
  Level(false);
  world.LoadSceneText(R"({"entities": [
    {"name": "Slow", "position": [-8, 0, 2],
     "components": [{"type": "NavMeshAgent", "speed": 1.0, "radius": 0.3, "acceleration": 100}]}]})");
  auto* agent = FindActiveEntity("Slow")->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->radius, 0.3f);
  world.Step();
  agent->SetDestination({8, 0, 2});
  // The high acceleration makes the start-up negligible, so 120 steps at speed 1.0 cover about 2
  // units, from x = -8 to -6.
  world.Step(120);
  EXPECT_NEAR(agent->transform().position().x, -6.0f, 0.15f);
}

TEST_F(NavAgentTest, AgentOffTheMeshWaitsUntilItCanBePlaced) {
  Level(false);
  NavMeshAgent* agent = MakeAgent("Flying", {0, 30, 0});
  world.Step(5);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_EQ(agent->transform().position(), Vec3(0, 30, 0));
  // One unit above the ground is near enough to be placed, where 30 was not, and the next step
  // also lowers the agent onto the mesh.
  agent->transform().SetPosition({0, 1, 0});
  world.Step();
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->transform().position().y, 0.0f, 0.25f);
}

}  // namespace
}  // namespace gw
