/*
 * Exercises the crowd and the mesh baker directly, without a world or components. The crowd test
 * bakes an arena, fills a deliberately small crowd past its capacity, then checks that handles,
 * positions and move requests survive and that removed handles stay dead. The baker test feeds in
 * unusable geometry and settings and expects a failed result.
 */
#include <gtest/gtest.h>

#include "NavTestSupport.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshBuilder.h"

namespace gw {
namespace {

TEST(NavCrowdTest, GrowsPastItsCapacityKeepingHandlesAndRequests) {
  NavBakeResult baked = BakeNavMesh(navtest::Arena(false), NavBuildSettings{});
  ASSERT_TRUE(baked.ok) << baked.error;
  dtNavMesh* mesh = CreateDetourMesh(baked.data);
  ASSERT_NE(mesh, nullptr);
  {
    // The inner scope destroys the crowd before dtFreeNavMesh releases the mesh it was given.
    NavCrowd crowd(4);
    crowd.SetNavMesh(mesh);
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    ASSERT_TRUE(dtStatusSucceed(q->init(mesh, 512)));
    dtQueryFilter filter;
    const float ext[3] = {1, 1, 1};
    const float goal[3] = {0, 0, 15};
    dtPolyRef goalRef = 0;
    float goalPt[3];
    // A move request needs a polygon reference as well as a point, so the goal is first snapped to
    // the nearest polygon within one unit on each axis.
    q->findNearestPoly(goal, ext, &filter, &goalRef, goalPt);
    ASSERT_NE(goalRef, 0u);

    NavAgentHandle first = crowd.Add({-15, 0, -15}, {});
    // Requested while the crowd still has room, so the request has to be carried over when later
    // additions make it grow.
    ASSERT_TRUE(crowd.RequestMove(first, goalRef, Vec3(goalPt[0], goalPt[1], goalPt[2])));
    std::vector<NavAgentHandle> all{first};
    for (int i = 1; i < 20; ++i) all.push_back(crowd.Add({-15.0f + 1.5f * static_cast<float>(i), 0, -15}, {}));
    EXPECT_GE(crowd.capacity(), 20);
    EXPECT_EQ(crowd.count(), 20);
    for (auto h : all) EXPECT_TRUE(crowd.Contains(h));
    // Agent 7 was added at x = -15 + 10.5 = -4.5 and must still be found there after the growth.
    EXPECT_NEAR(crowd.Position(all[7]).x, -15.0f + 1.5f * 7, 1e-3f);
    for (int i = 0; i < 120; ++i) crowd.Update(1.0f / 60.0f);
    EXPECT_GT(crowd.Position(first).z, -13.0f) << "its walk survived the move to a larger crowd";

    crowd.Remove(all[3]);
    EXPECT_FALSE(crowd.Contains(all[3]));
    NavAgentHandle reused = crowd.Add({5, 0, 5}, {});
    EXPECT_EQ(reused.slot, all[3].slot);
    EXPECT_FALSE(crowd.Contains(all[3])) << "a stale handle never reaches the slot's new agent";
    // Removing through the stale handle must do nothing, although its slot is occupied again.
    crowd.Remove(all[3]);
    EXPECT_TRUE(crowd.Contains(reused));

    // Taking the mesh away empties the crowd and invalidates the handles.
    crowd.SetNavMesh(nullptr);
    EXPECT_EQ(crowd.count(), 0);
    EXPECT_FALSE(crowd.Contains(reused));
    dtFreeNavMeshQuery(q);
  }
  dtFreeNavMesh(mesh);
}

TEST(NavMeshBuilderTest, RejectsInputItCannotBake) {
  NavGeometry bad = navtest::Arena(false);
  bad.tris.push_back(0);
  bad.tris.push_back(1);
  bad.tris.push_back(9999);
  EXPECT_FALSE(BakeNavMesh(bad, {}).ok);
  EXPECT_FALSE(BakeNavMesh(NavGeometry{}, {}).ok);
  NavGeometry wall;  // nothing walkable: a vertical quad only
  // The three corners share x = 0, so the triangle stands upright and offers no floor.
  wall.AddTriangle({0, 0, 0}, {0, 5, 0}, {0, 5, 5});
  NavBakeResult r = BakeNavMesh(wall, {});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  NavBuildSettings tiny;
  tiny.cellSize = 0;
  EXPECT_FALSE(BakeNavMesh(navtest::Arena(false), tiny).ok);
}

}  // namespace
}  // namespace gw
