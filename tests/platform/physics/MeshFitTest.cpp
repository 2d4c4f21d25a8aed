// Colliders that take their shape from the mesh the entity shows. Physics sees that mesh only
// as a MeshSource, so a stand-in for the renderer's MeshFilter is all these tests need.
#include <memory>

#include "PhysicsFixture.h"
#include "platform/geometry/Mesh.h"
#include "platform/geometry/MeshSource.h"
#include "platform/physics/MeshCollider.h"

namespace gw::testing {

class ShownMesh final : public Component, public MeshSource {
  GW_COMPONENT(ShownMesh, Component)
  std::shared_ptr<Mesh> sharedMesh;
  const Mesh* sourceMesh() const override { return sharedMesh.get(); }
};
GW_REGISTER(ShownMesh)

namespace {

class MeshFitTest : public PhysicsTest {
 protected:
  MeshFitTest() { RegisterTypes<ShownMesh>(); }
};

TEST_F(MeshFitTest, BoxAddedByCodeWrapsTheEntitysMesh) {
  Entity* water = Make("Water", Vec3(0, -1, 0));
  water->AddComponent<ShownMesh>()->sharedMesh = Mesh::Box(Vec3(20, 0.5f, 8));
  auto* zone = water->AddComponent<BoxCollider>();  // the way a water zone makes its volume
  EXPECT_NEAR(glm::length(zone->size - Vec3(20, 0.5f, 8)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(zone->bounds().size() - Vec3(20, 0.5f, 8)), 0.0f, 1e-4f);
  Entity* bare = Make("Bare", Vec3(0));
  EXPECT_EQ(bare->AddComponent<BoxCollider>()->size, Vec3(1));  // no mesh: a unit cube
}

TEST_F(MeshFitTest, MeshColliderWithoutTrianglesTakesTheMesh) {
  Entity* ramp = Make("Ramp", Vec3(0));
  ramp->AddComponent<ShownMesh>()->sharedMesh = Mesh::Ramp(Vec3(4, 2, 4));
  auto* mesh = ramp->AddComponent<MeshCollider>();
  EXPECT_EQ(mesh->triangleCount(), ramp->GetComponent<ShownMesh>()->sharedMesh->triangleCount());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));  // the middle of the slope: 1 m up
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace gw::testing
