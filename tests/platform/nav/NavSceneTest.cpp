#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/Entity.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "support/World.h"

namespace gw {
namespace {

// The level as scene data: static colliders are the walkable geometry; a moving prop and a
// trigger zone are not part of it. The wall is turned to run along x.
const char* kLevel = R"({"entities": [
  {"name": "Ground", "static": true, "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Wall", "static": true, "position": [0, 1, 0], "rotation": [0, 90, 0],
   "components": [{"type": "BoxCollider", "size": [1, 2, 20]}]},
  {"name": "Prop", "position": [5, 0.5, 5], "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]},
  {"name": "Zone", "static": true, "position": [-5, 0.5, 5],
   "components": [{"type": "BoxCollider", "size": [2, 1, 2], "isTrigger": true}]},
  {"name": "Walker", "position": [0, 0, -5], "components": [{"type": "NavMeshAgent", "speed": 4}]}
]})";

TEST(NavSceneTest, StaticCollidersMakeTheMeshAndAgentsWalkIt) {
  RegisterPlatformNavTypes();
  RegisterPlatformPhysicsTypes();
  testing::World world;
  world.LoadSceneText(kLevel);
  NavMeshHit hit;
  for (Vec3 free : {Vec3(5, 0.5f, 5), Vec3(-5, 0.5f, 5), Vec3(0, 0.5f, 8)}) {
    ASSERT_TRUE(NavMesh::SamplePosition(free, hit, 1.0f, NavMesh::WalkableMask)) << free.x << "," << free.z;
    EXPECT_LT(hit.distance, 0.7f) << "the floor under a prop, a trigger or beside the wall is walkable";
  }
  ASSERT_TRUE(NavMesh::SamplePosition({3, 0.5f, 0}, hit, 3.0f, NavMesh::WalkableMask));
  EXPECT_GT(std::abs(hit.position.z), 0.85f) << "pushed out of the turned wall";
  EXPECT_EQ(world.engine().GetSystem<NavMeshSystem>().lastHash(),
            HashNavInput(NavMeshSystem::GatherSceneGeometry(world.scene()), NavBuildSettings{}));

  auto* agent = FindActiveEntity("Walker")->GetComponent<NavMeshAgent>();
  agent->SetDestination({0, 0, 5});
  float widest = 0;
  for (int i = 0; i < 60 * 12; ++i) {
    world.Step();
    widest = std::max(widest, std::abs(agent->transform().position().x));
  }
  EXPECT_GT(widest, 10.0f) << "round the end of the wall";
  EXPECT_LT(math::Distance(agent->transform().position(), {0, 0, 5}), 0.4f);
}

// Scene loads by name: each load makes its mesh with the level, from its own colliders and
// settings (not at the first question in play, where a bake would stall a frame of the game),
// and a level seen before in this run comes from memory.
TEST(NavSceneTest, EachSceneLoadGetsItsOwnMeshAndSettings) {
  RegisterPlatformNavTypes();
  RegisterPlatformPhysicsTypes();
  const auto dir = std::filesystem::temp_directory_path() / ("gw_nav_scene_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes" / "Arena.json") << kLevel;
  std::ofstream(dir / "scenes" / "Yard.json") << R"({"navigation": {"cellSize": 0.5, "agentRadius": 1.0},
    "entities": [{"name": "Ground", "static": true, "position": [100, -0.5, 0],
                  "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})";
  testing::WorldOptions options;
  options.assetsDir = dir.string();
  testing::World world(options);
  auto& nav = world.engine().GetSystem<NavMeshSystem>();
  NavMeshHit hit;

  world.LoadScene("Arena");
  world.Step();
  EXPECT_EQ(nav.crowd().count(), 1);
  const uint64_t arena = nav.lastHash();

  world.LoadScene("Yard");
  EXPECT_TRUE(nav.hasMesh()) << "made with the level, before anything asked";
  EXPECT_EQ(nav.agentCount(), 0) << "the old scene's agent went with it";
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 5, NavMesh::AllAreas)) << "the arena's mesh is gone";
  EXPECT_TRUE(NavMesh::SamplePosition({100, 0, 0}, hit, 1, NavMesh::AllAreas));
  EXPECT_FLOAT_EQ(nav.settings().cellSize, 0.5f);

  const int bakes = nav.bakeCount();
  world.LoadScene("Arena");
  EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 5}, hit, 1, NavMesh::AllAreas));
  EXPECT_EQ(nav.lastHash(), arena) << "default settings again";
  EXPECT_EQ(nav.lastSource(), NavMeshSystem::Source::MemoryCache);
  EXPECT_EQ(nav.bakeCount(), bakes);
  world.Step();
  EXPECT_EQ(nav.crowd().count(), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gw
