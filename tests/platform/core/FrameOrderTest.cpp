// The frame contract the game relies on, checked with a probe that records every step.
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// Points the static Probe::log at this fixture's own log, so each test starts with an empty
// record. Members are destroyed in reverse order, so the world goes before the log.
class FrameOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTypes<Probe>();
    Probe::log = &log;
  }
  // Runs before the world member is destroyed, so probes torn down with it find no log to write
  // to.
  void TearDown() override { Probe::log = nullptr; }
  // Adds a probe called id to a new entity and puts the entity's own active flag back. Under an
  // active parent or none, awake and enable are logged before this returns; under an inactive
  // parent they wait for its activation.
  Probe* Make(const std::string& id, Transform* parent = nullptr) {
    Entity* e = world.CreateEntity(id, parent);
    bool was = e->activeSelf();
    e->SetActive(false);  // so that the probe's id is set before its creation step
    auto* p = e->AddComponent<Probe>();
    p->id = id;
    e->SetActive(was);
    return p;
  }
  ProbeLog log;
  World world;
};

TEST_F(FrameOrder, StepsRunInTheDocumentedOrder) {
  Make("a");
  world.Step(1);  // 1/60 s: no physics step yet (0.02 s)
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:late"}));
  log.lines.clear();
  world.Step(1);  // 2/60 s > 0.02: one physics step before the per-frame steps
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a:fixed", "a:update", "a:late"}));
}

TEST_F(FrameOrder, ComponentCreatedDuringUpdateStartsNextFrame) {
  Probe* a = Make("a");
  bool made = false;
  a->onUpdate = [&](Probe&) {
    // The callback runs again in the second frame, where it must not make another b.
    if (made) return;
    made = true;
    Make("b");
  };
  world.Step(1);
  // b is created and enabled at once, but gets no step of this frame.
  EXPECT_TRUE(log.Has("b:awake"));
  EXPECT_TRUE(log.Has("b:enable"));
  EXPECT_FALSE(log.Has("b:start"));
  EXPECT_FALSE(log.Has("b:update"));
  EXPECT_FALSE(log.Has("b:late"));
  log.lines.clear();
  world.Step(1);
  EXPECT_LT(log.IndexOf("b:start"), log.IndexOf("a:update"));
  EXPECT_TRUE(log.Has("b:update"));
}

TEST_F(FrameOrder, ActivatedAndDeactivatedInOneFrameNeverStarts) {
  Probe* a = Make("a");
  a->entity().SetActive(false);
  // Drops the awake, enable and disable lines logged so far, so that only the second activation is
  // compared below.
  world.Step(1);
  log.lines.clear();
  a->entity().SetActive(true);
  a->entity().SetActive(false);
  world.Step(2);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a:enable", "a:disable"}));
  log.lines.clear();
  a->entity().SetActive(true);
  world.Step(1);
  // This is the fourth frame: 4/60 s = 0.067 s passes the 0.06 s mark, so a physics step falls in
  // it. That step is not what is tested here.
  std::erase(log.lines, "a:fixed");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a:enable", "a:start", "a:update", "a:late"}));
}

TEST_F(FrameOrder, AwakeRunsOnFirstActivationOnly) {
  Entity* parent = world.CreateEntity("parent");
  parent->SetActive(false);
  Probe* c = Make("c", &parent->transform());
  EXPECT_TRUE(log.lines.empty());  // inactive parent: nothing yet
  parent->SetActive(true);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"c:awake", "c:enable"}));
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(log.Count("c:awake"), 1);
  EXPECT_EQ(log.Count("c:enable"), 2);
  EXPECT_FALSE(c->entity().activeSelf() == false);
}

TEST_F(FrameOrder, DestroyDuringUpdateTakesEffectAtEndOfFrame) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  // A Ref, since the callback and the last check look at b when it may already be gone.
  Ref<Probe> bref(b);
  a->onUpdate = [&](Probe&) {
    if (bref) Destroy(&bref->entity());
  };
  world.Step(1);
  // b still ran its steps of this frame, then went away at the end.
  EXPECT_TRUE(log.Has("b:update"));
  EXPECT_TRUE(log.Has("b:late"));
  EXPECT_LT(log.IndexOf("b:late"), log.IndexOf("b:disable"));
  EXPECT_LT(log.IndexOf("b:disable"), log.IndexOf("b:destroy"));
  EXPECT_FALSE(bref);
}

TEST_F(FrameOrder, DestroyingAnEntityInItsOwnUpdateIsSafe) {
  Probe* a = Make("a");
  Make("b");
  // Takes the entity out while the update walk is running; b, next in line, must still get its
  // update in both frames.
  a->onUpdate = [](Probe& self) { DestroyImmediate(&self.entity()); };
  world.Step(2);
  EXPECT_EQ(log.Count("a:update"), 1);
  EXPECT_EQ(log.Count("b:update"), 2);
}

TEST_F(FrameOrder, DelayedDestroyWaitsScaledTime) {
  Probe* a = Make("a");
  Ref<Probe> r(a);
  Destroy(&a->entity(), 0.5f);
  // The checks at 0.4 s and 0.6 s leave a margin of several frames on either side of the 0.5 s
  // delay.
  world.RunSeconds(0.4);
  EXPECT_TRUE(r);
  world.RunSeconds(0.2);
  EXPECT_FALSE(r);
}

TEST_F(FrameOrder, SceneLoadRunsEveryCreationStepBeforeAnyStart) {
  world.LoadSceneText(R"({"entities": [
    {"name": "a", "components": [{"type": "Probe", "id": "a"}]},
    {"name": "b", "components": [{"type": "Probe", "id": "b"}],
     "children": [{"name": "c", "components": [{"type": "Probe", "id": "c"}]}]}]})");
  world.Step(1);
  // The latest enable of the three is compared with the earliest start, so one early start
  // anywhere, the nested c included, fails the test.
  int lastCreation = std::max({log.IndexOf("a:enable"), log.IndexOf("b:enable"), log.IndexOf("c:enable")});
  int firstStart = std::min({log.IndexOf("a:start"), log.IndexOf("b:start"), log.IndexOf("c:start")});
  ASSERT_GE(firstStart, 0);
  EXPECT_LT(lastCreation, firstStart);
  EXPECT_LT(log.IndexOf("a:awake"), log.IndexOf("a:enable"));
}

TEST_F(FrameOrder, DisabledComponentGetsNoStepsButStillAwakes) {
  Probe* a = Make("a");
  // Make has already run awake and enable, so disabling adds only a:disable, and the two frames
  // add nothing, not even a start.
  a->SetEnabled(false);
  world.Step(2);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"a:awake", "a:enable", "a:disable"}));
}

TEST_F(FrameOrder, PhysicsStepsFollowScaledTime) {
  Make("a");
  // 60 frames are 1 s, which holds 50 physics steps of 0.02 s. At half scale the same frames cover
  // 0.5 s of scaled time, so 25 steps, while updates still come once a frame.
  world.Step(60);
  EXPECT_EQ(log.Count("a:fixed"), 50);
  Time::SetTimeScale(0.5f);
  log.lines.clear();
  world.Step(60);
  EXPECT_EQ(log.Count("a:fixed"), 25);
  EXPECT_EQ(log.Count("a:update"), 60);
}

TEST_F(FrameOrder, VirtualClockIsExactlyOneSixtiethPerFrame) {
  world.Step(60);
  EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-9);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60.0f);
  EXPECT_EQ(Time::frameCount(), 60u);
}

}  // namespace
}  // namespace gw::testing
