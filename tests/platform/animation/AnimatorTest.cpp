#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "support/World.h"

namespace gw {

// Records the clip events it receives and where they fall in the frame.
class EventProbe final : public Component {
  GW_COMPONENT(EventProbe, Component)
  std::vector<std::string> seen;  // "<frame>:<what>"
  std::vector<uint64_t> attackFrames;
  std::vector<uint64_t> damageFrames;
  void AAttack() {
    attackFrames.push_back(Time::frameCount());
    Note("AAttack");
  }
  void ADamage() {
    damageFrames.push_back(Time::frameCount());
    Note("ADamage");
  }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void Note(const char* what) { seen.push_back(std::to_string(Time::frameCount()) + ":" + what); }
  static void Reflect(TypeBuilder<EventProbe>& t) {
    t.Method<&EventProbe::AAttack>("AAttack").Method<&EventProbe::ADamage>("ADamage");
  }
};
GW_REGISTER(EventProbe)

namespace {

// Idle and Walk loop for 1 s; Walk strikes at 0.5 s and swings "Leg" from 0 to 90 degrees;
// Hit lasts 0.5 s, starts with "AStart" (no receiver) and ends with "ADamage".
const char* kController = R"({
  "parameters": [{"name": "a", "type": "int"}, {"name": "d", "type": "trigger"}],
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
             {"name": "Hit", "clip": "Hit"}, {"name": "Dead"}],
  "transitions": [
    {"from": "*", "to": "Dead", "conditions": [{"param": "a", "equals": 5}]},
    {"from": ["Idle", "Walk"], "to": "Hit", "conditions": [{"trigger": "d"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"param": "a", "equals": 2}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"param": "a", "notEquals": 2}]},
    {"from": "Hit", "to": "Walk", "exitTime": 1, "conditions": [{"param": "a", "equals": 2}]},
    {"from": "Hit", "to": "Idle", "exitTime": 1}
  ],
  "clips": [
    {"name": "Idle", "duration": 1, "loop": true},
    {"name": "Walk", "duration": 1, "loop": true, "events": [{"time": 0.5, "name": "AAttack"}],
     "curves": [{"path": "Leg", "rotation": [[0, 0, 0, 0], [1, 90, 0, 0]], "position": [[0, 0, 1, 0], [1, 0, 2, 0]]}]},
    {"name": "Hit", "duration": 0.5, "events": [{"time": 0.5, "name": "ADamage"}, {"time": 0, "name": "AStart"}]}
  ]})";

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformAnimationTypes();
    RegisterTypes<EventProbe>();
    model = world.CreateEntity("Model");
    leg = &world.CreateEntity("Leg", &model->transform())->transform();
    leg->SetLocalPosition({0, 0.7f, 0});
    probe = model->AddComponent<EventProbe>();
    animator = model->AddComponent<Animator>();
    animator->controller = AnimatorController::ParseText(kController, "test controller");
  }
  // Steps until the state changes or `limit` frames pass; returns the frames stepped.
  int StepUntilState(const char* state, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      world.Step();
      if (animator->IsInState(state)) return i;
    }
    return -1;
  }
  testing::World world;
  Entity* model = nullptr;
  Transform* leg = nullptr;
  EventProbe* probe = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ParametersAndTriggersDriveTheStates) {
  world.ExpectErrors({"Animation event \"AStart\" of clip \"Hit\" has no receiver"});
  world.Step();
  EXPECT_EQ(animator->currentStateName(), "Idle");
  animator->SetInteger("a", 2);
  EXPECT_EQ(animator->GetInteger("a"), 2);
  world.Step();
  EXPECT_EQ(animator->currentStateName(), "Walk");

  animator->SetTrigger("d");
  world.Step();
  EXPECT_EQ(animator->currentStateName(), "Hit");
  EXPECT_FALSE(animator->GetTrigger("d")) << "the transition used the trigger up";
  // The hit plays to its end, then follows "a" back to walking.
  EXPECT_EQ(StepUntilState("Walk"), 30) << "0.5 s of reaction";
  ASSERT_EQ(probe->damageFrames.size(), 1u);

  // A trigger nothing can use yet waits; ResetTrigger drops it.
  animator->SetInteger("a", 5);
  world.Step();
  EXPECT_EQ(animator->currentStateName(), "Dead");
  animator->SetTrigger("d");
  world.Step(5);
  EXPECT_TRUE(animator->GetTrigger("d"));
  animator->ResetTrigger("d");
  EXPECT_FALSE(animator->GetTrigger("d"));

  // Death wins over a hit raised in the same frame, from any state.
  animator->Play("Idle");
  animator->SetTrigger("d");
  world.Step();
  EXPECT_EQ(animator->currentStateName(), "Dead");
}

TEST_F(AnimatorTest, LoopingClipRaisesItsEventEveryLoopAfterTheFrameSteps) {
  world.Step();
  animator->SetInteger("a", 2);
  world.Step();
  const uint64_t entered = Time::frameCount();
  world.Step(60 * 3);
  ASSERT_EQ(probe->attackFrames.size(), 3u);
  // The state time after frame k of the state is k/60 s: 0.5 s is reached at its 30th frame.
  EXPECT_EQ(probe->attackFrames[0], entered + 29);
  EXPECT_EQ(probe->attackFrames[1] - probe->attackFrames[0], 60u);
  EXPECT_EQ(probe->attackFrames[2] - probe->attackFrames[1], 60u);
  // Delivered in the animation step: after the frame's Update, before its LateUpdate.
  const std::string f = std::to_string(probe->attackFrames[0]);
  auto at = [&](const std::string& s) { return std::find(probe->seen.begin(), probe->seen.end(), f + ":" + s); };
  EXPECT_LT(at("Update"), at("AAttack"));
  EXPECT_LT(at("AAttack"), at("LateUpdate"));
  EXPECT_NE(at("LateUpdate"), probe->seen.end());
}

TEST_F(AnimatorTest, UnreceivedEventIsReportedOncePerClip) {
  world.ExpectErrors({"Animation event \"AStart\" of clip \"Hit\" has no receiver"});
  LogCapture log;
  Log::SetQuiet(true);
  world.Step();
  for (int i = 0; i < 3; ++i) {
    animator->SetTrigger("d");
    ASSERT_GT(StepUntilState("Idle"), 0);
  }
  Log::SetQuiet(false);
  EXPECT_EQ(probe->damageFrames.size(), 3u) << "the received event comes every time";
  EXPECT_EQ(log.Count("\"AStart\""), 1);
  EXPECT_TRUE(log.Contains("Hit"));
  EXPECT_EQ(log.ErrorCount(), 1);
}

TEST_F(AnimatorTest, ClipsPoseChildTransformsByPath) {
  world.Step();
  EXPECT_EQ(leg->localPosition(), Vec3(0, 0.7f, 0)) << "Idle has no curve for the leg";
  animator->SetInteger("a", 2);
  world.Step(30);  // the frame that enters Walk plays its first 1/60 s: 0.5 s in
  EXPECT_NEAR(leg->localPosition().y, 1.5f, 0.02f);
  EXPECT_NEAR(math::Angle(leg->localRotation() * math::kUp, math::kUp), 45.0f, 1.0f);
  EXPECT_GT((leg->localRotation() * math::kUp).z, 0.5f) << "a positive x angle tips +y toward +z";
  // A state whose clip leaves the leg alone puts it back at its bind pose.
  animator->SetInteger("a", 0);
  world.Step();
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_EQ(leg->localPosition(), Vec3(0, 0.7f, 0));
  EXPECT_EQ(leg->localRotation(), math::Identity());
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndRestartsWhenEnabled) {
  world.Step();
  animator->SetInteger("a", 2);
  world.Step(10);
  const Quat posed = leg->localRotation();
  animator->SetEnabled(false);
  world.Step(120);
  EXPECT_TRUE(probe->attackFrames.empty());
  EXPECT_EQ(leg->localRotation(), posed);

  animator->SetEnabled(true);
  EXPECT_EQ(animator->currentStateName(), "Idle") << "back in the default state";
  EXPECT_EQ(leg->localPosition(), Vec3(0, 0.7f, 0)) << "joints back at their bind pose";
  EXPECT_EQ(animator->GetInteger("a"), 2) << "parameters are kept";
  world.Step();
  EXPECT_EQ(animator->currentStateName(), "Walk");

  // Deactivating the entity has the same effect as disabling.
  model->SetActive(false);
  world.Step(60);
  EXPECT_TRUE(probe->attackFrames.empty());
  EXPECT_EQ(world.engine().GetSystem<AnimatorSystem>().animatorCount(), 0);
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoses) {
  animator->controller = AnimatorController::ParseText(R"({
    "parameters": [{"name": "a", "type": "int"}],
    "states": [{"name": "Low", "clip": "Low"}, {"name": "High", "clip": "High"}],
    "transitions": [{"from": "Low", "to": "High", "duration": 0.5, "conditions": [{"param": "a", "equals": 1}]}],
    "clips": [{"name": "Low", "duration": 1, "loop": true, "curves": [{"path": "Leg", "position": [[0, 0, 0, 0]]}]},
              {"name": "High", "duration": 1, "loop": true, "curves": [{"path": "Leg", "position": [[0, 0, 4, 0]]}]}]
  })", "fade");
  world.Step();
  EXPECT_FLOAT_EQ(leg->localPosition().y, 0.0f);
  animator->SetInteger("a", 1);
  world.Step(15);  // a quarter second into the half-second fade
  EXPECT_NEAR(leg->localPosition().y, 2.0f, 0.1f);
  world.Step(30);
  EXPECT_FLOAT_EQ(leg->localPosition().y, 4.0f);
  EXPECT_FALSE(animator->isInTransition());
}

TEST_F(AnimatorTest, UnknownNamesAreErrorsNotCrashes) {
  world.ExpectErrors({"has no int parameter \"speed\"",
                      "has no trigger parameter \"a\"",
                      "has no state \"Fly\"",
                      "has no int parameter \"nothing\""});
  LogCapture log;
  Log::SetQuiet(true);
  animator->SetInteger("speed", 1);
  animator->SetTrigger("a");  // an int, not a trigger
  animator->Play("Fly");
  EXPECT_EQ(animator->GetInteger("nothing"), 0);
  Log::SetQuiet(false);
  EXPECT_EQ(log.ErrorCount(), 4);
  EXPECT_EQ(animator->currentStateName(), "Idle");

  // No controller at all: the animator is inert.
  animator->controller = nullptr;
  world.Step(5);
  EXPECT_EQ(animator->currentStateName(), "");
}

}  // namespace
}  // namespace gw
