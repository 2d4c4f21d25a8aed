// The mix a player hears in the arena, measured on the loopback device at default settings with
// the autopilot driving: the engine alone and the music alone, then an impact over both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autopilot/Autopilot.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Entity.h"
#include "platform/physics/Rigidbody.h"
#include "session/GameManager.h"
#include "support/World.h"

namespace gw::testing {
namespace {

double Dbfs(const std::vector<float>& stereo) {
  double sum = 0;
  for (float v : stereo) sum += double(v) * v;
  const double rms = stereo.empty() ? 0 : std::sqrt(sum / static_cast<double>(stereo.size()));
  return 20.0 * std::log10(std::max(rms, 1e-9));
}

class MixLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    world.LoadScene("arena");
    world.scene().CreateEntity("Autopilot")->AddComponent<Autopilot>();
    AudioOutput::StartCapture();
    ASSERT_EQ(AudioOutput::backend(), AudioBackend::Loopback);
  }
  // Only `keep` sounds (every source when null) for `seconds`; what that sounded like, in dBFS.
  double Alone(const AudioSource* keep, double seconds) {
    for (const Ref<AudioSource>& r : AudioSource::All())
      if (AudioSource* s = r.get()) s->mute = keep && s != keep;
    AudioOutput::TakeCapture();
    world.RunSeconds(seconds);
    for (const Ref<AudioSource>& r : AudioSource::All())
      if (AudioSource* s = r.get()) s->mute = false;
    return Dbfs(AudioOutput::TakeCapture());
  }
  AudioSource* SourceOn(const char* entity) {
    Entity* e = world.scene().FindActiveEntity(entity);
    return e ? e->GetComponent<AudioSource>() : nullptr;
  }
  World world;
};

TEST_F(MixLevelsTest, EngineAtDrivingSpeedSitsWithinSixDecibelsOfTheMusicAndImpactsStandAbove) {
  world.RunSeconds(8);  // the autopilot has started and is up to speed
  AudioSource* music = SourceOn("Music");
  AudioSource* engine = SourceOn("EngineSound");
  ASSERT_NE(music, nullptr);
  ASSERT_NE(engine, nullptr);
  ASSERT_TRUE(music->isPlaying());
  ASSERT_TRUE(engine->isPlaying());
  Rigidbody* car = engine->entity().GetComponentInParent<Rigidbody>();
  ASSERT_NE(car, nullptr);
  const float speed = glm::length(car->velocity());
  EXPECT_GT(speed, 8.0f) << "driving speed";

  const double musicDb = Alone(music, 3);
  const double engineDb = Alone(engine, 3);
  const double mixDb = Alone(nullptr, 3);
  // An impact: each hit sound alone, over the first 50 ms that a player hears as the hit (the
  // quietest of them counts).
  GameManager* gm = GameManager::myGameManager.get();
  ASSERT_NE(gm, nullptr);
  double hitDb = 0;
  for (const auto& clip : gm->hitClips) {
    gm->audioSource->PlayOneShot(clip, gm->hitVolume);
    hitDb = std::min(hitDb, Alone(gm->audioSource.get(), 0.05));
    gm->audioSource->Stop();
  }
  std::printf("mix at %.1f m/s: music %.1f dBFS, engine %.1f dBFS, both %.1f dBFS, impact %.1f dBFS\n", speed,
              musicDb, engineDb, mixDb, hitDb);
  RecordProperty("music_dbfs", std::to_string(musicDb));
  RecordProperty("engine_dbfs", std::to_string(engineDb));

  EXPECT_LE(std::abs(engineDb - musicDb), 6.0) << "a player hears the car over the music";
  EXPECT_LT(mixDb, -6.0) << "headroom left for weapons and impacts";
  EXPECT_GT(hitDb, musicDb + 3.0);
  EXPECT_GT(hitDb, engineDb + 3.0);
}

}  // namespace
}  // namespace gw::testing
