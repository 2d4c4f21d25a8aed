// Collision and trigger callbacks: who hears them, what they carry, and what happens when a
// collider leaves the world while touching something.
#include "PhysicsFixture.h"
#include "platform/data/SceneLoader.h"

namespace gw::testing {
namespace {

using ContactTest = PhysicsTest;

TEST_F(ContactTest, LandingReportsContactsAndImpactSpeedToBothSidesAndTheBody) {
  Entity* ground = Ground();
  ContactRecorder* groundLog = Record(ground);
  Entity* crate = Make("Crate", Vec3(0, 1.75f, 0));  // 1.25 m of fall
  ContactRecorder* crateLog = Record(crate);
  Entity* shell = Make("Shell", Vec3(0, 1.75f, 0), math::Identity(), &crate->transform());
  ContactRecorder* shellLog = Record(shell);
  BoxCollider* box = AddBox(shell, Vec3(1));
  AddBody(crate, 20.0f);
  Steps(100);

  ASSERT_EQ(groundLog->Lines(), std::vector<std::string>{"enter Shell"});
  ASSERT_EQ(shellLog->Lines(), std::vector<std::string>{"enter Ground"});
  ASSERT_EQ(crateLog->Lines(), std::vector<std::string>{"enter Ground"});  // the body's entity hears it too
  const Collision& c = crateLog->entries[0].collision;
  EXPECT_EQ(c.entity, ground);
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(glm::length(c.relativeVelocity), std::sqrt(2.0f * 9.81f * 1.25f), 0.25f);
  EXPECT_LT(c.relativeVelocity.y, 0.0f);  // the crate was moving down onto the ground
  ASSERT_FALSE(c.contacts.empty());
  for (const ContactPoint& p : c.contacts) {
    EXPECT_EQ(p.thisCollider, box);
    EXPECT_EQ(p.otherCollider, ground->GetComponent<Collider>());
    EXPECT_GT(p.normal.y, 0.99f);  // from the ground towards the crate
    EXPECT_LE(p.separation, 0.01f);
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
  }
  const Collision& g = groundLog->entries[0].collision;
  EXPECT_EQ(g.rigidbody, crate->GetComponent<Rigidbody>());
  EXPECT_GT(g.relativeVelocity.y, 0.0f);
  EXPECT_LT(g.contacts.at(0).normal.y, -0.99f);

  crate->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 6, 0));
  Steps(10);
  EXPECT_EQ(groundLog->Lines(), (std::vector<std::string>{"enter Shell", "exit Shell"}));
  EXPECT_EQ(crateLog->Lines(), (std::vector<std::string>{"enter Ground", "exit Ground"}));
  EXPECT_TRUE(crateLog->entries[1].collision.contacts.empty());
}

// Which pairs report anything: a solid pair needs a simulated body, a trigger pair a body of
// any kind.
TEST_F(ContactTest, WhichPairsReport) {
  enum Kind { Static, Kinematic, Dynamic };
  struct Case {
    Kind a, b;
    bool triggerA;
    const char* expect;  // "collision", "trigger" or "none"
  } cases[] = {
      {Dynamic, Static, false, "collision"},    {Dynamic, Kinematic, false, "collision"},
      {Dynamic, Dynamic, false, "collision"},   {Kinematic, Static, false, "none"},
      {Kinematic, Kinematic, false, "none"},    {Static, Static, true, "none"},
      {Static, Kinematic, true, "trigger"},     {Static, Dynamic, true, "trigger"},
      {Kinematic, Static, true, "trigger"},     {Dynamic, Static, true, "trigger"},
  };
  int n = 0;
  for (const Case& c : cases) {
    float x = static_cast<float>(n++) * 10.0f;
    auto make = [&](const char* name, Kind kind, bool trigger, float dx) {
      Entity* e = Make(name, Vec3(x + dx, 5, 0));
      AddBox(e, Vec3(1))->isTrigger = trigger;
      if (kind != Static) {
        Rigidbody* rb = AddBody(e);
        rb->useGravity = false;
        rb->isKinematic = kind == Kinematic;
      }
      return e;
    };
    Entity* a = make("A", c.a, c.triggerA, 0);
    make("B", c.b, false, 0.9f);  // overlapping from the start
    ContactRecorder* log = Record(a);
    Steps(2);
    std::string got = log->entries.empty() ? "none"
                      : log->entries[0].what == "enter" ? "collision"
                      : log->entries[0].what == "trigger enter" ? "trigger" : log->entries[0].what;
    EXPECT_EQ(got, c.expect) << "case " << n;
  }
}

TEST_F(ContactTest, KinematicBodyPassingThroughATriggerEntersAndExitsOnce) {
  Entity* zone = Make("Pickup", Vec3(0, 1, 0));
  AddBox(zone, Vec3(2))->isTrigger = true;
  ContactRecorder* zoneLog = Record(zone);
  Entity* car = Make("Car", Vec3(-5, 1, 0));
  AddBox(car, Vec3(1));
  AddBody(car)->isKinematic = true;
  ContactRecorder* carLog = Record(car);
  for (int i = 0; i < 50; ++i) {
    car->transform().Translate(Vec3(0.2f, 0, 0), Space::World);
    Steps(1);
  }
  EXPECT_EQ(zoneLog->Lines(), (std::vector<std::string>{"trigger enter Car", "trigger exit Car"}));
  EXPECT_EQ(carLog->Lines(), (std::vector<std::string>{"trigger enter Pickup", "trigger exit Pickup"}));
}

// Moved from two volumes into two others in one step: both exits come before both enters, and
// each kind keeps the order of the pairs (the order the colliders entered the world).
TEST_F(ContactTest, LeavingAndEnteringInOneStepHearsTheExitsFirstInPairOrder) {
  for (const char* name : {"B2", "A1", "B1", "A2"}) {
    Entity* zone = Make(name, Vec3(name[0] == 'A' ? 0.0f : 10.0f, 1, 0));
    AddBox(zone, Vec3(2))->isTrigger = true;
  }
  Entity* car = Make("Car", Vec3(0, 1, 0));
  AddBox(car, Vec3(1));
  AddBody(car)->isKinematic = true;
  ContactRecorder* carLog = Record(car);
  Steps(2);
  car->transform().SetPosition(Vec3(10, 1, 0));
  Steps(2);
  EXPECT_EQ(carLog->Lines(), (std::vector<std::string>{"trigger enter A1", "trigger enter A2", "trigger exit A1",
                                                       "trigger exit A2", "trigger enter B2", "trigger enter B1"}));
}

TEST_F(ContactTest, FallingTriggerCrateMeetsTheGround) {
  // A supply crate: a body whose only collider is a trigger; the ground has no body.
  Entity* ground = Ground();
  ContactRecorder* groundLog = Record(ground);
  Entity* crate = Make("Crate", Vec3(0, 3, 0));
  AddBox(crate, Vec3(1))->isTrigger = true;
  Rigidbody* rb = AddBody(crate, 10.0f);
  ContactRecorder* crateLog = Record(crate);
  crateLog->onTriggerEnter = [](ContactRecorder& self, Collider&) {
    // Lands: the body goes, the crate stays where it is.
    Destroy(self.GetComponent<Rigidbody>());
  };
  Seconds(2);
  EXPECT_EQ(crateLog->Count("trigger enter", "Ground"), 1);
  EXPECT_EQ(groundLog->Count("trigger enter", "Crate"), 1);
  EXPECT_EQ(crate->GetComponent<Rigidbody>(), nullptr);
  (void)rb;
  float y = crate->transform().position().y;
  EXPECT_LT(y, 0.5f);
  EXPECT_GT(y, -0.5f);
  Seconds(1);
  EXPECT_EQ(crate->transform().position().y, y);
  // Static trigger against static ground: the contact ends, nothing more after that.
  EXPECT_EQ(crateLog->Lines(), (std::vector<std::string>{"trigger enter Ground", "trigger exit Ground"}));
}

TEST_F(ContactTest, LeavingTheWorldInsideATriggerEndsTheContactAtOnce) {
  Entity* zone = Make("Zone", Vec3(0, 1, 0));
  AddBox(zone, Vec3(4))->isTrigger = true;
  ContactRecorder* zoneLog = Record(zone);
  Entity* enemy = Make("Enemy", Vec3(0, 1, 0));
  AddCapsule(enemy, 0.4f, 1.8f);
  AddBody(enemy, 75.0f)->isKinematic = true;
  Steps(2);
  ASSERT_EQ(zoneLog->Lines(), std::vector<std::string>{"trigger enter Enemy"});

  enemy->SetActive(false);  // parked by a pool while inside
  EXPECT_EQ(zoneLog->Lines(), (std::vector<std::string>{"trigger enter Enemy", "trigger exit Enemy"}));
  Steps(10);
  EXPECT_EQ(zoneLog->entries.size(), 2u);
  enemy->SetActive(true);
  Steps(1);
  EXPECT_EQ(zoneLog->Count("trigger enter", "Enemy"), 2);

  Destroy(enemy);
  EXPECT_EQ(zoneLog->entries.size(), 3u);  // destruction waits for the end of the frame
  world.Step(1);
  EXPECT_EQ(zoneLog->Lines().back(), "trigger exit Enemy");
  world.RunSeconds(0.5);
  EXPECT_EQ(zoneLog->entries.size(), 4u);
  EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 0);
}

TEST_F(ContactTest, CallbackThatSwitchesOffTheOtherColliderLeavesNoStaleEvents) {
  // A barrel entering two blast zones in one step; the first zone switches its collider off.
  Entity* first = Make("First", Vec3(0, 1, 0));
  AddBox(first, Vec3(2))->isTrigger = true;
  ContactRecorder* firstLog = Record(first);
  firstLog->onTriggerEnter = [](ContactRecorder&, Collider& other) { other.SetEnabled(false); };
  Entity* second = Make("Second", Vec3(0.5f, 1, 0));
  AddBox(second, Vec3(2))->isTrigger = true;
  ContactRecorder* secondLog = Record(second);
  Entity* barrel = Make("Barrel", Vec3(-5, 1, 0));
  AddCapsule(barrel, 0.4f, 1.2f);
  AddBody(barrel, 30.0f)->isKinematic = true;
  Steps(1);
  barrel->transform().SetPosition(Vec3(0.2f, 1, 0));
  Steps(5);
  EXPECT_EQ(firstLog->Lines(), (std::vector<std::string>{"trigger enter Barrel", "trigger exit Barrel"}));
  EXPECT_TRUE(secondLog->entries.empty());  // never announced, so never withdrawn
  EXPECT_EQ(PhysicsWorld::Get().touchingPairCount(), 0);
}

TEST_F(ContactTest, LayerMatrixFromCodeAndFromSceneData) {
  Entity* ground = Ground();
  ground->SetLayer(9);
  Entity* ghost = Make("Ghost", Vec3(0, 2, 0));
  ghost->SetLayer(8);
  AddSphere(ghost, 0.5f);
  AddBody(ghost);
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  Steps(50);
  EXPECT_LT(ghost->transform().position().y, -1.0f);  // fell through

  world.LoadSceneText(R"({
    "physics": { "gravity": [0, -5, 0], "ignoreLayerCollisions": [[15, 15], [2, 9]] },
    "entities": [ { "name": "Floor", "components": [ { "type": "BoxCollider", "size": [10, 1, 10] } ] } ] })");
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(15, 15));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 2));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));  // the scene's block replaces the whole matrix
  EXPECT_EQ(Physics::gravity(), Vec3(0, -5, 0));

  EXPECT_THROW(world.LoadSceneText(R"({ "physics": { "collisionMatrix": [1, 2, 3] }, "entities": [] })"),
               DataError);
  EXPECT_THROW(world.LoadSceneText(R"({ "physics": { "ignoreLayerCollisions": [[3, 40]] }, "entities": [] })"),
               DataError);
  EXPECT_THROW(world.LoadSceneText(R"({ "physics": { "gravty": [0, 0, 0] }, "entities": [] })"), DataError);
}

}  // namespace
}  // namespace gw::testing
