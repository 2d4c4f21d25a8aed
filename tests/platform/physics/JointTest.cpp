// Joints: a ball joint holds its anchor, a hinge drags a trailer behind its car, and the
// connected body can be read back (and may go away).
#include "PhysicsFixture.h"
#include "platform/physics/Joint.h"

namespace gw::testing {
namespace {

using JointTest = PhysicsTest;

TEST_F(JointTest, BallJointToTheWorldSwingsAtItsLength) {
  Entity* bob = Make("Bob", Vec3(2, 5, 0));
  AddSphere(bob, 0.2f);
  AddBody(bob, 5.0f);
  auto* joint = bob->AddComponent<Joint>();
  joint->anchor = Vec3(-2, 0, 0);  // the pivot, 2 m to the side of the bob
  EXPECT_EQ(joint->connectedBody.get(), nullptr);
  Steps(1);
  EXPECT_NEAR(glm::length(joint->connectedAnchor - Vec3(0, 5, 0)), 0.0f, 0.01f);  // filled in, world frame
  float lowest = 10;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    Vec3 p = bob->transform().position();
    ASSERT_NEAR(glm::length(p - Vec3(0, 5, 0)), 2.0f, 0.005f) << "step " << i;
    lowest = std::min(lowest, p.y);
  }
  EXPECT_LT(lowest, 3.1f);  // swung through the bottom
}

TEST_F(JointTest, HingeDragsATrailerAndNamesItsTractor) {
  Ground();
  Entity* car = Make("Car", Vec3(0, 0.5f, 0));
  AddBox(car, Vec3(2, 1, 4));
  Rigidbody* carBody = AddBody(car, 1500.0f);
  carBody->isKinematic = true;
  Entity* trailer = Make("Trailer", Vec3(0, 0.5f, -4.5f));  // resting on the ground
  AddBox(trailer, Vec3(2, 1, 3));
  AddBody(trailer, 300.0f);
  auto* hitch = trailer->AddComponent<Joint>();
  hitch->type = JointType::Hinge;
  hitch->axis = Vec3(0, 1, 0);
  hitch->anchor = Vec3(0, 0, 2.25f);  // halfway between the two boxes
  hitch->connectedBody = carBody;
  Steps(1);
  EXPECT_EQ(&hitch->connectedBody->entity(), car);
  for (int i = 0; i < 150; ++i) {
    car->transform().Translate(Vec3(0, 0, 0.1f), Space::World);  // 5 m/s
    Steps(1);
  }
  Vec3 hitchOnTrailer = trailer->transform().TransformPoint(hitch->anchor);
  Vec3 hitchOnCar = car->transform().TransformPoint(hitch->connectedAnchor);
  EXPECT_NEAR(glm::length(hitchOnTrailer - hitchOnCar), 0.0f, 0.05f);
  EXPECT_GT(trailer->transform().position().z, 10.0f);

  // The towing car goes: the trailer is let go (not pinned where the hitch was).
  DestroyImmediate(car);
  EXPECT_EQ(hitch->connectedBody.get(), nullptr);
  Vec3 before = trailer->transform().position();
  trailer->GetComponent<Rigidbody>()->SetVelocity(Vec3(4, 0, 0));
  Steps(20);
  EXPECT_GT(trailer->transform().position().x - before.x, 1.0f);
  EXPECT_GT(trailer->transform().position().y, 0.3f);
}

}  // namespace
}  // namespace gw::testing
