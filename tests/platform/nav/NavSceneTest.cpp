#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gw
