#include "RenderFixture.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace gw::testing {
namespace {

class ParticleTest : public RenderTest {
 protected:
  ParticleSystem* MakeSystem(const char* name, Transform* parent = nullptr) {
    Entity* e = world.CreateEntity(name, parent);
    e->SetActive(false);  // set up before it plays on enable
    auto* ps = e->AddComponent<ParticleSystem>();
    ps->startLifetime = 1.0f;
    ps->emission.rateOverTime = 10;
    return ps;
  }
};

TEST_F(ParticleTest, EmitsAtItsRateAndCapsAtMaxParticles) {
  ParticleSystem* ps = MakeSystem("Smoke");
  ps->startLifetime = 10;
  ps->entity().SetActive(true);
  world.RunSeconds(1.0);
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  ps->emission.rateOverTime = 25;  // the exhaust changes its rate while it runs
  world.RunSeconds(1.0);
  EXPECT_NEAR(ps->particleCount(), 35, 1);
  ps->maxParticles = 40;
  world.RunSeconds(1.0);
  EXPECT_EQ(ps->particleCount(), 40);
}

TEST_F(ParticleTest, StopLetsParticlesLiveOutThenItIsNotAlive) {
  ParticleSystem* ps = MakeSystem("Flame");
  ps->entity().SetActive(true);
  world.RunSeconds(0.5);
  EXPECT_TRUE(ps->IsAlive());
  ps->Stop();
  int left = ps->particleCount();
  EXPECT_GT(left, 0);
  EXPECT_TRUE(ps->IsAlive());  // particles still in flight
  world.RunSeconds(0.5);
  EXPECT_TRUE(ps->IsAlive());
  EXPECT_LE(ps->particleCount(), left);
  world.RunSeconds(0.6);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  EXPECT_TRUE(ps->IsAlive());
  ps->Stop(true, true);  // and clear
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, OneShotBurstEndsByItself) {
  ParticleSystem* ps = MakeSystem("Blast");
  ps->loop = false;
  ps->duration = 0.5f;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0.0f, 12}, {0.25f, 3}};
  ps->entity().SetActive(true);
  world.Step();
  EXPECT_EQ(ps->particleCount(), 12);
  world.RunSeconds(0.3);
  EXPECT_EQ(ps->particleCount(), 15);
  world.RunSeconds(1.5);  // cycle over and every particle dead
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, PlayOnAwakeFollowsActivationAndPoolsStartClean) {
  ParticleSystem* manual = MakeSystem("Manual");
  manual->playOnAwake = false;
  manual->entity().SetActive(true);
  world.RunSeconds(0.5);
  EXPECT_FALSE(manual->IsAlive());
  ParticleSystem* pooled = MakeSystem("Pooled");
  pooled->entity().SetActive(true);
  world.RunSeconds(0.5);
  EXPECT_GT(pooled->particleCount(), 0);
  pooled->entity().SetActive(false);  // parked: nothing kept
  EXPECT_FALSE(pooled->IsAlive());
  pooled->entity().SetActive(true);  // handed out again: plays from the start
  EXPECT_TRUE(pooled->isPlaying());
  EXPECT_EQ(pooled->particleCount(), 0);
  EXPECT_NEAR(pooled->time(), 0.0f, 1e-6f);
}

// A destroyed system's buffer serves the next system's first emit: that one starts empty and
// emits what it would have in a buffer of its own.
TEST_F(ParticleTest, ADestroyedSystemsBufferStartsTheNextOneEmpty) {
  ParticleSystem* spent = MakeSystem("Spent");
  spent->startLifetime = 10;
  spent->entity().SetActive(true);
  world.RunSeconds(1.0);
  ASSERT_GT(spent->particleCount(), 5);
  const Particle* storage = spent->particles().data();
  world.scene().DestroyImmediate(&spent->entity());
  ParticleSystem* next = MakeSystem("Next");
  next->maxParticles = 3;
  next->entity().SetActive(true);
  world.Step(1);
  ASSERT_EQ(next->particleCount(), 0);  // under one particle a frame at 10 per second
  world.RunSeconds(1.0);
  EXPECT_EQ(next->particles().data(), storage);
  EXPECT_EQ(next->particleCount(), 3);
  for (const Particle& p : next->particles()) EXPECT_LE(p.age, 1.0f);  // none left over
}

// An effect that lies inactive in the level (a barrel's blast) wakes first in the middle of a
// fight: its room is made when the level loads, and waking then takes nothing more.
TEST_F(ParticleTest, InactiveEffectsOfALevelHaveTheirRoomWhenItLoads) {
  world.LoadSceneText(R"({"entities": [{"name": "Blast", "active": false, "components": [
      {"type": "ParticleSystem", "maxParticles": 60, "emission": {"rateOverTime": 30}}]}]})");
  world.engine().GetSystem<RenderSystem>().OnSceneLoaded();  // as the engine does after a load
  Entity* blast = nullptr;
  for (const auto& e : world.scene().entities())
    if (e && e->name == "Blast") blast = e.get();
  ASSERT_NE(blast, nullptr);
  const auto* ps = blast->GetComponent<ParticleSystem>();
  ASSERT_GE(ps->particles().capacity(), 60u);
  const Particle* storage = ps->particles().data();
  blast->SetActive(true);
  world.RunSeconds(1.0);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_EQ(ps->particles().data(), storage);
}

TEST_F(ParticleTest, ChildrenPlayStopAndCountAsAlive) {
  ParticleSystem* parent = MakeSystem("Muzzle");
  parent->playOnAwake = false;
  parent->emission.rateOverTime = 0;
  ParticleSystem* child = MakeSystem("Sparks", &parent->transform());
  child->playOnAwake = false;
  child->entity().SetActive(true);
  parent->entity().SetActive(true);
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  parent->Stop(true, true);
  EXPECT_FALSE(child->IsAlive());
  child->Play(false);
  EXPECT_FALSE(parent->IsAlive(false));
  EXPECT_TRUE(parent->IsAlive(true));
}

TEST_F(ParticleTest, SimulationFollowsScaledTimeAndNeverTouchesTheGameRandomStream) {
  ParticleSystem* ps = MakeSystem("Smoke");
  ps->startSpeed = 2;
  ps->shape.angle = 0;
  ps->entity().SetActive(true);
  float expected = Random::value();
  world.engine().random().Seed(1);  // back to the same stream
  world.RunSeconds(1.0);
  EXPECT_EQ(Random::value(), expected);
  ASSERT_GT(ps->particleCount(), 0);
  // Straight along +z at 2 m/s: every particle is age × 2 m out.
  for (const Particle& p : ps->particles()) EXPECT_NEAR(p.position.z, p.age * 2, 1e-3f);
  int n = ps->particleCount();
  Time::SetTimeScale(0);
  world.RunSeconds(2.0);
  EXPECT_EQ(ps->particleCount(), n);
  Time::SetTimeScale(1);
}

}  // namespace
}  // namespace gw::testing
