// Rigid bodies: gravity and resting contact, force modes, frozen axes, centre of mass, drag,
// kinematic motion, bodies added and removed at run time, sleeping.
#include <cmath>

#include "PhysicsFixture.h"

namespace gw::testing {
namespace {

using BodyTest = PhysicsTest;

TEST_F(BodyTest, FallsFreelyThenRestsOnTheGroundWithItsTransformFollowing) {
  Ground();
  Entity* ball = Make("Ball", Vec3(0, 5, 0));
  AddSphere(ball, 0.5f);
  Rigidbody* rb = AddBody(ball);
  Steps(25);  // 0.5 s of free fall
  float t = 0.5f;
  EXPECT_NEAR(ball->transform().position().y, 5.0f - 0.5f * 9.81f * t * t, 0.1f);
  EXPECT_NEAR(rb->velocity().y, -9.81f * t, 0.05f);
  Steps(150);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);
}

TEST_F(BodyTest, ForceModesChangeVelocityByTheirOwnRule) {
  struct Case {
    ForceMode mode;
    float expected;  // Δv along x for a 2 kg body pushed with 10 over one 0.02 s step
  } cases[] = {{ForceMode::Force, 10.0f * 0.02f / 2.0f},
               {ForceMode::Acceleration, 10.0f * 0.02f},
               {ForceMode::Impulse, 10.0f / 2.0f},
               {ForceMode::VelocityChange, 10.0f}};
  for (const Case& c : cases) {
    Entity* e = Make("Body", Vec3(0, 10, 0));
    AddBox(e, Vec3(1));
    Rigidbody* rb = AddBody(e, 2.0f);
    rb->useGravity = false;
    rb->AddForce(Vec3(10, 0, 0), c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    // A force acts over one step only.
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    DestroyImmediate(e);
  }
}

TEST_F(BodyTest, FrozenRotationAndFrozenAxesHold) {
  Entity* e = Make("Frozen", Vec3(0, 10, 0));
  AddBox(e, Vec3(1, 2, 1));
  Rigidbody* rb = AddBody(e, 75.0f);
  rb->freezeRotation = true;
  rb->AddForceAtPosition(Vec3(100, 0, 0), Vec3(0, 11, 0), ForceMode::Impulse);
  Steps(10);
  EXPECT_EQ(rb->angularVelocity(), Vec3(0));
  EXPECT_GT(rb->velocity().x, 1.0f);
  EXPECT_NEAR(glm::dot(e->transform().rotation(), math::Identity()), 1.0f, 1e-6f);

  rb->constraints = RigidbodyConstraints::FreezePositionY;
  float y = e->transform().position().y;
  Steps(10);
  EXPECT_NEAR(e->transform().position().y, y, 1e-4f);
}

TEST_F(BodyTest, CentreOfMassMovesWithoutMovingTheEntity) {
  Entity* e = Make("Car", Vec3(0, 10, 0));
  AddBox(e, Vec3(2, 1, 4), Vec3(0, 1, 0));
  Rigidbody* rb = AddBody(e, 100.0f);
  rb->useGravity = false;
  EXPECT_NEAR(glm::length(rb->centerOfMass() - Vec3(0, 1, 0)), 0.0f, 1e-5f);  // volume centre by default
  rb->SetCenterOfMass(Vec3(0, 0.2f, 0.5f));
  EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - Vec3(0, 10.2f, 0.5f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(e->transform().position() - Vec3(0, 10, 0)), 0.0f, 1e-5f);
  // A push through the centre of mass does not turn the body; one beside it does.
  rb->AddForceAtPosition(Vec3(0, 0, 50), rb->worldCenterOfMass(), ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-5f);
  rb->AddForceAtPosition(Vec3(0, 0, 50), rb->worldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
  Steps(1);
  EXPECT_LT(rb->angularVelocity().y, -0.01f);
}

TEST_F(BodyTest, DragSlowsByItsRulePerStep) {
  Entity* e = Make("Slowed", Vec3(0, 10, 0));
  AddSphere(e, 0.5f);
  Rigidbody* rb = AddBody(e);
  rb->useGravity = false;
  rb->drag = 5.0f;
  rb->SetVelocity(Vec3(10, 0, 0));
  Steps(10);
  EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(1.0f / (1.0f + 5.0f * 0.02f), 10.0f), 0.01f);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushes) {
  Ground();
  Entity* pusher = Make("Pusher", Vec3(-3, 1, 0));
  AddBox(pusher, Vec3(1, 2, 2));
  Rigidbody* kin = AddBody(pusher, 100.0f);
  kin->isKinematic = true;
  Entity* crate = Make("Crate", Vec3(0, 0.5f, 0));
  AddBox(crate, Vec3(1));
  AddBody(crate, 10.0f);
  Steps(5);
  for (int i = 0; i < 100; ++i) {
    pusher->transform().Translate(Vec3(0.04f, 0, 0), Space::World);  // 2 m/s
    Steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-4f);
  EXPECT_GT(crate->transform().position().x, 1.4f);  // pushed ahead of the pusher's front face
  EXPECT_NEAR(kin->velocity().x, 2.0f, 1e-3f);
}

TEST_F(BodyTest, BodyAddedAndRemovedAtRunTimeRebuildsColliders) {
  Ground();
  Entity* root = Make("Enemy", Vec3(0, 3, 0));
  Entity* part = Make("Part", Vec3(0, 3, 0), math::Identity(), &root->transform());
  BoxCollider* box = AddBox(part, Vec3(1));
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  Steps(20);
  EXPECT_NEAR(root->transform().position().y, 3.0f, 1e-6f);  // static: stays in the air

  Rigidbody* rb = AddBody(root, 75.0f);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  Steps(100);
  EXPECT_NEAR(root->transform().position().y, 0.5f, 0.02f);  // the child box carried it down

  DestroyImmediate(rb);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // Static again: in place, and still hit by rays.
  Steps(10);
  EXPECT_NEAR(root->transform().position().y, 0.5f, 0.02f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider.get(), box);
  EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);
}

// Records of removed bodies and colliders are kept and handed to the next ones: each round's new
// body starts at rest with only its own shape, and nothing of the removed ones is left behind.
TEST_F(BodyTest, BodiesAddedAfterOthersWentStartFresh) {
  Ground();
  for (int round = 0; round < 3; ++round) {
    Entity* gone = Make("Gone", Vec3(0, 3, 0));
    AddBox(gone, Vec3(1));
    AddBox(Make("Wing", Vec3(2, 3, 0), math::Identity(), &gone->transform()), Vec3(1));
    Rigidbody* fast = AddBody(gone, 10.0f);
    fast->SetVelocity(Vec3(0, 0, 20));
    Steps(5);
    DestroyImmediate(gone);

    const float x = 10.0f + 5.0f * static_cast<float>(round);
    Entity* next = Make("Next", Vec3(x, 4, 0));
    AddSphere(next, 0.5f);
    Rigidbody* rb = AddBody(next);
    EXPECT_EQ(rb->velocity(), Vec3(0)) << round;
    Steps(150);
    EXPECT_NEAR(next->transform().position().x, x, 1e-3f) << round;
    EXPECT_NEAR(next->transform().position().z, 0.0f, 1e-3f) << round;
    EXPECT_NEAR(next->transform().position().y, 0.5f, 0.02f) << "rests on its own sphere, round " << round;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.03f) << "the removed body's boxes are gone, round " << round;
    DestroyImmediate(next);
  }
}

TEST_F(BodyTest, RestingBodySleepsAndWakesOnDemand) {
  Ground();
  Entity* e = Make("Crate", Vec3(0, 0.5f, 0));
  AddBox(e, Vec3(1));
  Rigidbody* rb = AddBody(e, 10.0f);
  Steps(200);
  EXPECT_TRUE(rb->IsSleeping());
  rb->SetVelocity(Vec3(0, 3, 0));
  EXPECT_FALSE(rb->IsSleeping());
  Steps(5);
  EXPECT_GT(e->transform().position().y, 0.6f);

  rb->sleepThreshold = 0;  // never sleeps
  Steps(400);
  EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(BodyTest, InactiveEntityTakesItsBodyOutAndBringsItBackAtRest) {
  Entity* e = Make("Pooled", Vec3(0, 10, 0));
  AddBox(e, Vec3(1));
  Rigidbody* rb = AddBody(e, 5.0f);
  Steps(10);
  EXPECT_LT(rb->velocity().y, -1.0f);
  e->SetActive(false);
  EXPECT_EQ(PhysicsWorld::Get().bodyCount(), 0);
  EXPECT_EQ(PhysicsWorld::Get().colliderCount(), 0);
  e->transform().SetPosition(Vec3(5, 20, 0));
  e->SetActive(true);
  EXPECT_EQ(rb->velocity(), Vec3(0));
  Steps(1);
  EXPECT_NEAR(e->transform().position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(e->transform().position().y, 20.0f, 0.01f);
}

}  // namespace
}  // namespace gw::testing
