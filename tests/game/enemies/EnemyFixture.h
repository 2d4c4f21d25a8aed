#pragma once
// A small headless level for the enemies' tests: a flat navigation mesh, a target "car" (a box
// tagged "Player" that counts the "ApplyDamage" it receives, with the car's collision handler)
// and enemies spawned from the real templates through the entity pool.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "combat/CarCollision.h"
#include "combat/PlayerHealth.h"
#include "enemies/ArenaSpawner.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/pool/EntityPool.h"
#include "support/World.h"

namespace gw::testing {

// Stands in for the car's health: counts the strikes and shots that reach it.
class DamageCounter : public Component {
  GW_COMPONENT(DamageCounter, Component)
  int hits = 0;
  int total = 0;
  void ApplyDamage(int damage) {
    ++hits;
    total += damage;
  }
  static void Reflect(TypeBuilder<DamageCounter>& t) { t.Methods<&DamageCounter::ApplyDamage>(); }
};

class EnemyLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    RegisterTypes<DamageCounter>();
    // The car here is a body with its collision script and health, without a level's settings.
    world.AllowErrors({"CarCollision: no MissionManager registered"});
    auto& nav = world.engine().GetSystem<NavMeshSystem>();
    NavGeometry g;
    g.AddBox(glm::scale(glm::translate(Mat4(1.0f), Vec3(0, -0.5f, 0)), Vec3(120, 1, 120)));
    nav.AddExtraGeometry(g);
    ASSERT_TRUE(nav.EnsureMesh());
    Entity* ground = world.CreateEntity("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->transform().SetLocalScale({120, 1, 120});
    ground->AddComponent<BoxCollider>();
    car = world.CreateEntity("Car");
    car->tag = "Player";
    auto* box = car->AddComponent<BoxCollider>();  // origin on the ground, body above it
    box->center = Vec3(0, 0.75f, 0);
    box->size = Vec3(2, 1.5f, 4);
    counter = car->AddComponent<DamageCounter>();
    car->AddComponent<PlayerHealth>();  // how enemies, zones and despawners find the car
  }

  Entity& Template(const std::string& name) { return *world.engine().assets().FindTemplate(name); }

  // An enemy of the named template, standing at `at` and aiming at the car.
  template <class AI>
  AI* Spawn(const std::string& templ, Vec3 at) {
    Entity* e = EntityPool::Spawn(Template(templ), at, math::Identity());
    AI* ai = e->GetComponent<AI>();
    ai->SetTarget(car);
    world.Step();
    return ai;
  }

  World world;
  Entity* car = nullptr;
  DamageCounter* counter = nullptr;
};

}  // namespace gw::testing
