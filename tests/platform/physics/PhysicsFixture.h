#pragma once
// A headless world with the physics types registered, and builders for the usual bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/World.h"

namespace gw::testing {

// Records the contact callbacks its entity receives.
class ContactRecorder : public Component {
  GW_COMPONENT(ContactRecorder, Component)
  struct Entry {
    std::string what;   // "enter", "exit", "trigger enter", "trigger exit"
    std::string other;  // the other entity's name
    Collision collision;
  };
  std::vector<Entry> entries;
  // Optional reaction, run inside the callback.
  std::function<void(ContactRecorder&, Collider&)> onTriggerEnter;

  void OnCollisionEnter(const Collision& c) override { entries.push_back({"enter", c.entity->name, c}); }
  void OnCollisionExit(const Collision& c) override { entries.push_back({"exit", c.entity->name, c}); }
  void OnTriggerEnter(Collider& other) override {
    entries.push_back({"trigger enter", other.entity().name, {}});
    if (onTriggerEnter) onTriggerEnter(*this, other);
  }
  void OnTriggerExit(Collider& other) override { entries.push_back({"trigger exit", other.entity().name, {}}); }
  int Count(const std::string& what, const std::string& other = "") const;
  std::vector<std::string> Lines() const;  // "what other", in order
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();

  World world;

  Entity* Make(const std::string& name, Vec3 position, Quat rotation = math::Identity(), Transform* parent = nullptr);
  BoxCollider* AddBox(Entity* e, Vec3 size, Vec3 center = Vec3(0));
  SphereCollider* AddSphere(Entity* e, float radius);
  CapsuleCollider* AddCapsule(Entity* e, float radius, float height, int direction = 1);
  Rigidbody* AddBody(Entity* e, float mass = 1.0f);
  // A static box whose top face is at y = 0, 200 m square.
  Entity* Ground(const std::string& name = "Ground");
  ContactRecorder* Record(Entity* e);
  // Physics steps through the engine's frame (1/60 s frames, 50 Hz physics).
  void Seconds(double s) { world.RunSeconds(s); }
  // Exactly n physics steps, straight on the world (no frame around them).
  void Steps(int n);
};

}  // namespace gw::testing
