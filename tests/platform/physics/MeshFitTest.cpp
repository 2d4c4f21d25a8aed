// Colliders that take their shape from the mesh the entity shows (the renderer's MeshFilter).
#include "PhysicsFixture.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace gw::testing {
namespace {

class MeshFitTest : public PhysicsTest {
 protected:
  MeshFitTest() { RegisterTypes<MeshFilter>(); }
};

TEST_F(MeshFitTest, BoxAddedByCodeWrapsTheEntitysMesh) {
  Entity* water = Make("Water", Vec3(0, -1, 0));
  water->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(Vec3(20, 0.5f, 8));
  auto* zone = water->AddComponent<BoxCollider>();  // the way a water zone makes its volume
  EXPECT_NEAR(glm::length(zone->size - Vec3(20, 0.5f, 8)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(zone->bounds().size() - Vec3(20, 0.5f, 8)), 0.0f, 1e-4f);
  Entity* bare = Make("Bare", Vec3(0));
  EXPECT_EQ(bare->AddComponent<BoxCollider>()->size, Vec3(1));  // no mesh: a unit cube
}

TEST_F(MeshFitTest, MeshColliderWithoutTrianglesTakesTheMesh) {
  Entity* ramp = Make("Ramp", Vec3(0));
  ramp->AddComponent<MeshFilter>()->sharedMesh = Mesh::Ramp(Vec3(4, 2, 4));
  auto* mesh = ramp->AddComponent<MeshCollider>();
  EXPECT_EQ(mesh->triangleCount(), ramp->GetComponent<MeshFilter>()->sharedMesh->triangleCount());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));  // the middle of the slope: 1 m up
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace gw::testing
