#include <gtest/gtest.h>

#include <cmath>

#include "NavTestSupport.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/nav/NavTypes.h"
#include "support/World.h"

namespace gw {
namespace {

class NavMeshQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformNavTypes();
    world.engine().GetSystem<NavMeshSystem>().AddExtraGeometry(navtest::Arena(true));
  }
  testing::World world;
};

struct NearestCase {
  const char* what;
  Vec3 source;
  float maxDistance;
  int mask;
  bool hit;
  float minDistance, maxDistanceFound;  // expected range of hit.distance
};

TEST_F(NavMeshQueryTest, NearestPointIsMeasuredAsATrueDistance) {
  const NearestCase cases[] = {
      {"just above the floor", {5, 0.5f, 5}, 10, NavMesh::WalkableMask, true, 0.2f, 0.7f},
      {"12 m above the floor, within 10", {5, 12, 5}, 10, NavMesh::WalkableMask, false, 0, 0},
      {"12 m above the floor, within 13", {5, 12, 5}, 13, NavMesh::WalkableMask, true, 11.7f, 12.3f},
      // Beyond the eroded edge (x = 19.6) along one axis: 10.4 m away.
      {"off the side, within 10", {30, 0, 0}, 10, NavMesh::AllAreas, false, 0, 0},
      {"off the side, within 11", {30, 0, 0}, 11, NavMesh::AllAreas, true, 10.2f, 10.8f},
      // Inside the box a 10 m query covers, but 10.5 m away diagonally: a box test would accept it.
      {"off the corner, within 10", {27, 0, 27}, 10, NavMesh::AllAreas, false, 0, 0},
      // Inside the wall: the nearest walkable point is beside it, past the agent radius.
      {"inside the wall", {0, 0.5f, 0}, 10, NavMesh::WalkableMask, true, 0.8f, 1.4f},
      {"mask without the walkable area", {5, 0.5f, 5}, 10, 2, false, 0, 0},
      {"empty mask", {5, 0.5f, 5}, 10, 0, false, 0, 0},
      {"negative distance", {5, 0.5f, 5}, -1, NavMesh::AllAreas, false, 0, 0},
      {"not a number", {NAN, 0, 0}, 10, NavMesh::AllAreas, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NavMeshHit hit;
    hit.hit = !c.hit;  // must be overwritten
    bool found = NavMesh::SamplePosition(c.source, hit, c.maxDistance, c.mask);
    EXPECT_EQ(found, c.hit);
    EXPECT_EQ(hit.hit, c.hit);
    if (c.hit) {
      EXPECT_GE(hit.distance, c.minDistance);
      EXPECT_LE(hit.distance, c.maxDistanceFound);
      EXPECT_LE(hit.distance, c.maxDistance);
      EXPECT_NEAR(math::Distance(hit.position, c.source), hit.distance, 1e-3f);
      EXPECT_EQ(hit.mask, NavMesh::WalkableMask);
    } else {
      EXPECT_TRUE(std::isinf(hit.distance));
    }
  }
}

TEST_F(NavMeshQueryTest, PointsOnTheFloorSnapToItsSurface) {
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({-7, 0, 3}, hit, 1, NavMesh::WalkableMask));
  EXPECT_NEAR(hit.position.x, -7, 1e-3f);
  EXPECT_NEAR(hit.position.z, 3, 1e-3f);
  EXPECT_NEAR(hit.position.y, 0, 0.25f);  // within a cell height of the real floor
}

TEST(NavMeshNoGeometryTest, QueriesWithoutAMeshFindNothing) {
  RegisterPlatformNavTypes();
  testing::World world;
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::HasMesh());
  EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 100, NavMesh::AllAreas));
  EXPECT_FALSE(hit.hit);
}

TEST(NavMeshSettingsTest, SceneBlockIsCheckedAndUsed) {
  RegisterPlatformNavTypes();
  {
    testing::World world;
    EXPECT_THROW(world.LoadSceneText(R"({"navigation": {"cellSize": 0}, "entities": []})"), DataError);
    EXPECT_THROW(world.LoadSceneText(R"({"navigation": {"cellSise": 0.3}, "entities": []})"), DataError);
  }
  testing::World world;
  world.LoadSceneText(R"({"navigation": {"cellSize": 0.5, "agentRadius": 1.0}, "entities": []})");
  auto& nav = world.engine().GetSystem<NavMeshSystem>();
  nav.AddExtraGeometry(navtest::Arena(false));
  ASSERT_TRUE(NavMesh::HasMesh());
  EXPECT_FLOAT_EQ(nav.settings().cellSize, 0.5f);
  // The wider agent radius keeps the mesh 1 m (two 0.5 m cells) from the floor's edge.
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({25, 0, 0}, hit, 10, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 19.0f, 0.3f);
}

}  // namespace
}  // namespace gw
