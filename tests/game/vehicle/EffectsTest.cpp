// Engine sound, rear lights and exhaust smoke read off the power train.
#include <gtest/gtest.h>

#include <vector>

#include "VehicleFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

namespace gw {
namespace {

using testing::BareCar;

// Creates the part as a child of the car's root in the fixture's own world and returns the new
// component for the test to wire up.
template <class T>
T* AddPart(BareCar& f, const char* name) {
  return f.world.CreateEntity(name, &f.root->transform())->AddComponent<T>();
}

// The jitter the next draw of the engine's random source will give, without consuming it.
float PeekJitter() {
  // Saving the generator's whole state and putting it back lets the code under test draw the same
  // number again. This holds only if the range matches and the jitter is the first draw after the
  // peek.
  RandomSource saved = Random::source();
  float jitter = Random::Range(-0.1f, 0.1f);
  Random::source() = saved;
  return jitter;
}

TEST(Sound, PitchAndVolumeFollowTheEngine) {
  struct Case {
    const char* name;
    float rpm, throttle, timeScale;
    float basePitch;  // before jitter and slow motion
    float rate;       // lerp rate per second that should apply
    float volume;
  };
  // The base pitch is 1 + 1.5 × (rpm - 700) / 4200, so 2800 rpm gives 1.75. The volume is 0.3,
  // plus 0.1 × the size of the throttle, plus 0.2 × the same rpm fraction.
  const std::vector<Case> cases = {
      {"idle, no input", 700, 0, 1, 1.0f, 0, 0.3f},
      {"top speed, full input, rising", 4200, 1, 1, 2.25f, 8, 0.3f + 0.1f + 0.2f * 3500 / 4200},
      {"half throttle, reverse input counts by size", 2800, -0.5f, 1, 1.75f, 8, 0.3f + 0.05f + 0.1f},
      {"slow motion aims at half, faster", 4200, 0, 0.5f, 2.25f, 15, 0.3f + 0.2f * 3500 / 4200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BareCar f;
    auto* note = AddPart<AudioSource>(f, "EngineSound");
    f.car->engine.sound = note;
    f.car->engine.currentRpm = c.rpm;
    f.SetThrottle(c.throttle);
    Time::SetTimeScale(c.timeScale);
    note->pitch = 1.0f;
    // The peek has to come right before Main, since a draw in between would shift the sequence.
    float target = c.basePitch + PeekJitter();
    if (c.timeScale < 0.9f) target *= c.timeScale;
    f.car->sound.Main(*f.car);
    EXPECT_NEAR(f.car->sound.TargetPitch(), target, 1e-5f);
    EXPECT_EQ(f.car->sound.OldPitch(), 1.0f);
    // At idle the jitter decides whether the pitch rises (× 8) or falls (× 5).
    float rate = c.rate != 0 ? c.rate : (target > 1.0f ? 8.0f : 5.0f);
    // One step covers 0.02 s × rate of the gap. Leaving out the jitter, the second row moves from
    // 1 toward 2.25 by 16 %, reaching 1.2.
    EXPECT_NEAR(note->pitch, 1.0f + (target - 1.0f) * 0.02f * rate, 1e-5f);
    EXPECT_NEAR(note->volume, c.volume, 1e-5f);
  }
}

TEST(Sound, JitterIsDrawnAnewEveryStep) {
  BareCar f;
  auto* note = AddPart<AudioSource>(f, "EngineSound");
  f.car->engine.sound = note;
  f.car->engine.currentRpm = 2000;
  std::vector<float> targets;
  for (int i = 0; i < 5; ++i) {
    f.car->sound.Main(*f.car);
    targets.push_back(f.car->sound.TargetPitch());
    // At 2000 rpm the base is about 1.464, and the jitter may move it by up to 0.1 either way.
    EXPECT_NEAR(targets.back(), 1.0f + 1300.0f / 4200 * 1.5f, 0.1f + 1e-5f);
  }
  for (std::size_t i = 1; i < targets.size(); ++i) EXPECT_NE(targets[i], targets[i - 1]);
}

TEST(Sound, TurboWhineFollowsTheTurboEvenWithoutAnEngineNote) {
  BareCar f;
  auto* whine = AddPart<AudioSource>(f, "TurboSound");
  f.car->engine.hasTurbine = true;
  f.car->engine.turbine.sound = whine;
  // The engine note is left unset here, so a missing note must not stop the whine from being
  // updated.
  f.car->sound.Main(*f.car);
  EXPECT_EQ(whine->volume, 0);
  EXPECT_FLOAT_EQ(whine->pitch, 0.1f);
  f.car->engine.turbine.rpm = 50000;
  f.car->sound.Main(*f.car);
  // At 50000 of 100000 rpm the turbo is at half speed: volume 0.1 × 0.5, pitch 0.1 + 0.5 × 0.5.
  EXPECT_FLOAT_EQ(whine->volume, 0.05f);
  EXPECT_FLOAT_EQ(whine->pitch, 0.35f);
}

TEST(Lighting, BrightWhenReversingOrBraking) {
  struct Case {
    int gear;
    bool brake;
    float intensity;
  };
  // Index 0 is reverse. It lights up without the brake, while the other gears need the brake to go
  // from 4 to 8.
  const std::vector<Case> cases = {{0, false, 8}, {1, false, 4}, {2, false, 4}, {1, true, 8}, {4, true, 8}};
  BareCar f;
  auto* left = AddPart<Light>(f, "RearLeft");
  auto* right = AddPart<Light>(f, "RearRight");
  f.car->lights.rearLeft = left;
  f.car->lights.rearRight = right;
  for (const Case& c : cases) {
    f.car->transmission.gear = c.gear;
    f.car->brake = c.brake;
    f.car->lights.Main(*f.car);
    EXPECT_EQ(left->intensity, c.intensity) << "gear " << c.gear << " brake " << c.brake;
    EXPECT_EQ(right->intensity, c.intensity);
  }
  // One light missing: the other is left alone too.
  f.car->lights.rearRight = nullptr;
  f.car->transmission.gear = 2;
  f.car->brake = false;
  f.car->lights.Main(*f.car);
  // Second gear index without brake would give 4; the 8 is left from the last table row and proves
  // that the light was not written.
  EXPECT_EQ(left->intensity, 8);
}

TEST(Smoke, DarkerFasterDenserWithEngineSpeed) {
  BareCar f;
  auto* exhaust = AddPart<ParticleSystem>(f, "Exhaust");
  f.car->smoke.exhaust = exhaust;
  struct Case {
    float rpm, speed, grey, rate;
  };
  // With r = rpm / 4200 the rows follow speed 1 + 4r, grey 0.6 - r / 3 and rate 25r. At 700 rpm r
  // is 1/6, giving 1.667, 0.544 and 4.167.
  for (const Case& c : {Case{700, 1.6667f, 0.5444f, 4.1667f}, Case{4200, 5, 0.2667f, 25}}) {
    f.car->engine.currentRpm = c.rpm;
    f.car->smoke.Main(*f.car);
    EXPECT_NEAR(exhaust->startSpeed, c.speed, 1e-3f) << c.rpm;
    EXPECT_NEAR(exhaust->startColor.r, c.grey, 1e-3f);
    EXPECT_EQ(exhaust->startColor.g, exhaust->startColor.r);
    EXPECT_EQ(exhaust->startColor.b, exhaust->startColor.r);
    // Opacity is the complement of the grey, so darker smoke is also denser.
    EXPECT_NEAR(exhaust->startColor.a, 1 - c.grey, 1e-3f);
    EXPECT_NEAR(exhaust->emission.rateOverTime, c.rate, 1e-3f);
  }
}

}  // namespace
}  // namespace gw
