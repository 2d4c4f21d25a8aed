// The gunners' sound blocks: one hit sound a second per gunner, one alert every 10 s over all
// gunners, and the blocks lifted when a gunner is parked before its routine ends.
#include <gtest/gtest.h>

#include <set>

#include "enemies/GunnerAISounds.h"
#include "enemies/MeleeAISounds.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "support/World.h"

namespace gw::testing {
namespace {

std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
  return std::make_shared<AudioClip>(name, 1, 8000, std::vector<int16_t>(static_cast<std::size_t>(8000 * seconds), 900));
}

class GunnerSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
  }
  GunnerAISounds* Gunner(const char* name) {
    Entity* e = world.CreateEntity(name);
    e->SetActive(false);
    e->AddComponent<AudioSource>()->playOnAwake = false;
    auto* s = e->AddComponent<GunnerAISounds>();
    s->damageSound = {Clip("hit", 0.2f)};
    s->detectSound = {Clip("alert", 0.6f)};
    s->dieSound = {Clip("die", 0.8f)};
    s->attackSound = Clip("shot", 0.3f);
    e->SetActive(true);
    return s;
  }
  int Alerts() {
    int n = 0;
    for (auto& e : world.scene().entities())
      if (e->name == "DetectSound" && !e->destroyRequested()) ++n;
    return n;
  }
  // Each alert made since the last call (their entities live only as long as their clip).
  int NewAlerts() {
    int now = 0;
    for (auto& e : world.scene().entities())
      if (e->name == "DetectSound" && !seen_.count(e.get())) {
        seen_.insert(e.get());
        ++now;
      }
    return now;
  }
  World world;
  std::set<const Entity*> seen_;
};

TEST_F(GunnerSounds, OneAlertPerTenSecondsOverAllGunners) {
  GunnerAISounds* first = Gunner("G0");
  first->DetectSound();
  int made = NewAlerts();
  for (int i = 1; i < 5; ++i) {
    world.RunSeconds(0.4);
    Gunner("G")->DetectSound();
    made += NewAlerts();
  }
  EXPECT_EQ(made, 1) << "five gunners within 2 s: one alert";
  world.RunSeconds(8.5);  // 10.1 s after the first
  Gunner("Late")->DetectSound();
  EXPECT_EQ(NewAlerts(), 1);
}

TEST_F(GunnerSounds, AlertEntityGoesWhenItsClipEnds) {
  Gunner("G")->DetectSound();
  EXPECT_EQ(Alerts(), 1);
  world.RunSeconds(0.7);
  EXPECT_EQ(Alerts(), 0) << "one alert entity would otherwise pile up per alert";
}

// A gunner despawned during its alert wait used to leave the shared block set for good.
TEST_F(GunnerSounds, ParkedGunnerLiftsTheSharedBlock) {
  GunnerAISounds* a = Gunner("A");
  a->DetectSound();
  NewAlerts();
  world.RunSeconds(1);
  a->entity().SetActive(false);
  EXPECT_FALSE(GunnerAISounds::startDetectSound);
  Gunner("B")->DetectSound();
  EXPECT_EQ(NewAlerts(), 1);
  // The one whose routine holds the block is the only one that lifts it.
  GunnerAISounds* c = Gunner("C");
  c->entity().SetActive(false);
  EXPECT_TRUE(GunnerAISounds::startDetectSound);
}

TEST_F(GunnerSounds, HitSoundsBlockForOneSecond) {
  GunnerAISounds* g = Gunner("G");
  std::size_t before = world.scene().routineCount();
  g->DamageSound();
  world.RunSeconds(0.2);
  g->DamageSound();
  world.RunSeconds(0.2);
  g->DamageSound();
  EXPECT_EQ(world.scene().routineCount(), before + 1) << "three calls within 0.5 s: one sound";
  world.RunSeconds(0.7);  // 1.1 s after the first
  EXPECT_FALSE(g->startDamageSound);
  g->DamageSound();
  EXPECT_TRUE(g->startDamageSound);
  g->entity().SetActive(false);
  EXPECT_FALSE(g->startDamageSound) << "a parked gunner's block is lifted with it";
}

TEST_F(GunnerSounds, DeathCutsTheShotAndFallsOffLinearlyTo50m) {
  GunnerAISounds* g = Gunner("G");
  AudioSource* source = g->a.get();
  g->AttackSound();
  EXPECT_TRUE(source->isPlaying());
  g->DieSound();
  EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Linear);
  EXPECT_FLOAT_EQ(source->spatialBlend, 0.25f);
  EXPECT_FLOAT_EQ(source->maxDistance, 50);
  world.RunSeconds(0.5);
  EXPECT_TRUE(source->isPlaying()) << "the 0.8 s die sound still plays after the 0.3 s shot would have ended";
}

TEST(MeleeSounds, MoveSoundStartsBeforeTheFirstFrame) {
  RegisterPlatformTypes();
  RegisterGameTypes();
  World world;
  Entity* e = world.CreateEntity("M");
  e->SetActive(false);
  auto* source = e->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->loop = true;
  auto* s = e->AddComponent<MeleeAISounds>();
  s->moveSound = Clip("steps", 0.4f);
  e->SetActive(true);
  world.Step();
  EXPECT_EQ(source->clip, s->moveSound);
  EXPECT_TRUE(source->isPlaying());
}

}  // namespace
}  // namespace gw::testing
