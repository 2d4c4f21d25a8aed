// How the arena's car feels on the real level: it coasts to a stop soon after the gas is let go.
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"
#include "session/GameManager.h"
#include "support/World.h"
#include "vehicle/KeyboardCarInput.h"
#include "vehicle/VehicleController.h"

namespace gw::testing {
namespace {

class ArenaHandling : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    world = std::make_unique<World>();
    GameManager::startGame = true;  // straight into play, as play again does
    world->LoadScene("arena");
    world->RunSeconds(1.0);
    car = world->scene().FindObjectOfType<VehicleController>();
    ASSERT_NE(car, nullptr);
  }
  std::unique_ptr<World> world;
  VehicleController* car = nullptr;
};

// Let go of the gas at 20 m/s on the open road: an arcade car is nearly still within 5 s.
TEST_F(ArenaHandling, CarLetGoAtTwentyMetresPerSecondStopsWithinFiveSeconds) {
  KeyboardCarInput::x = 0;
  KeyboardCarInput::y = 0;
  // On the west road, heading north along it: 120 m of open asphalt ahead.
  car->transform().SetPositionAndRotation(Vec3(-62, 0.6f, -50), math::Euler(Vec3(0)));
  world->RunSeconds(0.5);
  auto* body = car->GetComponent<Rigidbody>();
  body->SetVelocity(Vec3(0, 0, 20.0f));
  world->RunSeconds(2.0);
  EXPECT_LT(car->speed, 8.0f) << "half the speed gone within 2 s";
  EXPECT_GT(car->speed, 2.0f) << "a coast, not a wall";
  world->RunSeconds(3.0);
  EXPECT_LT(std::abs(car->speed), 1.5f) << "nearly still after 5 s";
}

}  // namespace
}  // namespace gw::testing
