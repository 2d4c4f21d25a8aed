// The worked tables of the career parts, with values of our own beside the given examples.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/OrbitCamera.h"
#include "missions/Gate.h"
#include "missions/MissionManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "game/career/CareerFixture.h"
#include "vehicle/Dashboard.h"

namespace gw::testing {
namespace {

TEST(OrbitCameraTable, ClampAngleTakesWholeTurnsOffThenClamps) {
  struct Case {
    float angle, min, max, want;
  } cases[] = {
      {10, -40, 80, 10},        {95, -40, 80, 80},        {-45, -40, 80, -40},
      {370, -40, 80, 10},       {-370, -40, 80, -10},     {725, -1000, 1000, 5},
      {-725, -1000, 1000, -5},  {360, -1000, 1000, 360},  {-360, -1000, 1000, -360},
      {1e30f, -1e31f, 1e31f, std::fmod(1e30f, 360.0f)},  // a huge angle ends instead of looping for ever
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(c.angle, c.min, c.max), c.want) << c.angle;
  EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(std::numeric_limits<float>::quiet_NaN(), -40, 80), 0);
  EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(std::numeric_limits<float>::infinity(), 10, 80), 10);
}

TEST(DashboardTable, SpeedReadOutAndNeedleAngle) {
  Dashboard d;
  struct Speed {
    float metresPerSecond;
    bool metric;
    int shown;
  } speeds[] = {
      {10, true, 30},  {10, false, 19},  // 30 × 0.621371 = 18.64
      {0, true, 0},    {0.5f, true, 2},  // 1.5 rounds to the even 2
      {2.5f, true, 8},                   // 7.5 rounds to the even 8
      {33.3f, true, 100}, {33.3f, false, 62},
  };
  for (const Speed& s : speeds) {
    d.isMetric = s.metric;
    d.SetSpeed(s.metresPerSecond * 3);
    EXPECT_EQ(d.speed, s.shown) << s.metresPerSecond << (s.metric ? " km/h" : " mph");
  }
  struct Needle {
    float rpm, angle;
  } needles[] = {{0, 225}, {5000, 90}, {10000, 315}, {2500, 157.5f}, {7500, 22.5f}, {8000, 9}, {9000, 342}};
  for (const Needle& n : needles) EXPECT_NEAR(d.NeedleAngle(n.rpm), n.angle, 1e-3) << n.rpm;
  d.maxRpm = 5000;
  EXPECT_NEAR(d.NeedleAngle(2500), 90, 1e-3);

  const char* names[][2] = {{"0", "R"}, {"1", "N"}, {"2", "1"}, {"7", "6"}, {"21", "20"}};
  for (auto& n : names) {
    d.SetGear(std::atoi(n[0]));
    EXPECT_EQ(d.gearText, n[1]);
  }
  d.SetGear(22);  // beyond the names
  EXPECT_EQ(d.gearText, "");
}

TEST_F(CareerTest, GetAIDFromNameReadsTheNumberAndLogsIt) {
  LogCapture log;
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"MissionAdditive_12 (Clone)", 12}, {"MissionAdditive_07 x", 7}, {"MissionAdditive_2 (1)", 2},
               {"MissionAdditive_3", 3}, {"MissionAdditive_MissionAdditive_5 b", 5}};
  for (const Case& c : cases) EXPECT_EQ(MissionManager::GetAIDFromName(c.name), c.id) << c.name;
  EXPECT_TRUE(log.Contains("07"));
  // A name without a number is no mission, not a crash.
  world->ExpectErrors({"no mission number"});
  EXPECT_EQ(MissionManager::GetAIDFromName("MissionAdditive_x"), -1);
  EXPECT_EQ(MissionManager::GetAIDFromName("MissionAdditive_99999999999 a"), -1);
}

// A gate body with its trigger, rotated so that its own x axis points along world -z.
constexpr const char* kGateScene = R"({"entities": [
  {"name": "Mission", "children": [
    {"name": "Body", "rotation": [0, 90, 0], "children": [
      {"name": "Trigger", "components": [
        {"type": "AudioSource", "clip": "gate_motor", "playOnAwake": false},
        {"type": "Gate", "x": %X%, "speed": 10}]}]}]}]})";

TEST_F(CareerTest, GateTravelsItsDistanceAlongItsOwnXAndBack) {
  for (float travel : {10.0f, -10.0f, 4.0f}) {
    world.reset();  // one engine at a time
    world = std::make_unique<World>();
    std::string text = kGateScene;
    text.replace(text.find("%X%"), 3, std::to_string(travel));
    world->LoadSceneText(text);
    Entity* body = At("Mission/Body");
    Gate* gate = world->scene().FindObjectOfType<Gate>();
    ASSERT_TRUE(body && gate);
    // The trigger left the body for the body's parent; the body is remembered.
    EXPECT_EQ(gate->transform().parent(), &At("Mission")->transform());
    EXPECT_EQ(gate->gTransform.get(), &body->transform());
    world->Step(30);
    EXPECT_FLOAT_EQ(body->transform().position().z, 0) << "never opened: never moves";

    gate->OpenGate();
    world->RunSeconds(2);
    // |x| metres along the body's own +x (world -z here), overshooting by less than a frame.
    float opened = -body->transform().position().z;
    EXPECT_GE(opened, std::abs(travel) - 1e-3f) << travel;
    EXPECT_LT(opened, std::abs(travel) + 10.0f / 60 + 1e-3f) << travel;
    EXPECT_NEAR(body->transform().position().x, 0, 1e-3);

    gate->CloseGate();
    world->RunSeconds(2);
    EXPECT_NEAR(body->transform().position().z, 0, 10.0f / 60 + 1e-3f) << travel;
    EXPECT_LE(gate->aaa, 0);
  }
}

TEST_F(CareerTest, GateReversesMidWayAndItsSoundRunsBackward) {
  std::string text = kGateScene;
  text.replace(text.find("%X%"), 3, "10");
  world->LoadSceneText(text);
  Gate* gate = world->scene().FindObjectOfType<Gate>();
  AudioSource* sound = gate->asource.get();
  ASSERT_NE(sound, nullptr);
  gate->OpenGate();
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_FLOAT_EQ(sound->pitch, 1);
  world->Step(24);  // 0.4 s: 4 m
  EXPECT_NEAR(gate->aaa, 4, 1e-3);
  gate->CloseGate();
  EXPECT_FLOAT_EQ(sound->pitch, -1);
  EXPECT_TRUE(sound->isPlaying());
  world->Step(24);
  EXPECT_NEAR(gate->aaa, 0, 1e-3);
  world->Step(10);
  EXPECT_NEAR(gate->aaa, 0, 1e-3) << "stops at the closed position";
  // Entering again while already opening changes nothing visible.
  gate->OpenGate();
  world->Step(6);
  gate->OpenGate();
  world->Step(6);
  EXPECT_NEAR(gate->aaa, 2, 1e-3);
}

TEST_F(CareerTest, GateWhoseBodyIsDestroyedStandsStill) {
  std::string text = kGateScene;
  text.replace(text.find("%X%"), 3, "10");
  world->LoadSceneText(text);
  Gate* gate = world->scene().FindObjectOfType<Gate>();
  gate->OpenGate();
  world->Step(5);
  Destroy(At("Mission/Body"));
  world->Step(30);
  EXPECT_EQ(gate->gTransform.get(), nullptr);
  // Hidden and shown again with its mission, it takes no new body.
  At("Mission")->SetActive(false);
  At("Mission")->SetActive(true);
  world->Step(5);
  EXPECT_EQ(gate->gTransform.get(), nullptr);
}

}  // namespace
}  // namespace gw::testing
