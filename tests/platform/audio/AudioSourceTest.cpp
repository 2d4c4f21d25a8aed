// Playback state on the null backend (the default headless): what the game reads back from its
// sources must follow the clock exactly as the device backend does.
#include <gtest/gtest.h>

#include "AudioTestClips.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Time.h"
#include "support/World.h"

namespace gw::testing {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterPlatformAudioTypes(); }
  // The clip is set after the component was added, so adding it starts nothing; a test calls
  // Play() itself or enables the source again.
  AudioSource* NewSource(std::shared_ptr<AudioClip> clip = nullptr) {
    auto* s = world.CreateEntity("Speaker")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  World world;
};

TEST_F(AudioSourceTest, HeadlessStartsOnTheNullBackend) { EXPECT_EQ(AudioOutput::backend(), AudioBackend::Null); }

TEST_F(AudioSourceTest, ClipEndsOnUnscaledTimeEvenWhenTheGameIsAlmostFrozen) {
  auto* s = NewSource(Tone(0.5));
  // At this scale 0.45 s of real time moves game time by only 0.000045 s, so a clip timed by the
  // game clock would hardly advance.
  Time::SetTimeScale(0.0001f);  // the pause and game-over time scales
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  world.RunSeconds(0.45);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.45, 0.02);
  world.RunSeconds(0.1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->isPaused());
  // A clip that ran out reads 0, not its length.
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingClipWrapsAround) {
  auto* s = NewSource(Tone(0.5));
  s->loop = true;
  s->Play();
  // Two full turns of 0.5 s and a quarter second into the third.
  world.RunSeconds(1.25);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25, 0.02);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndBothResumesContinueFromIt) {
  // Each pass makes its own source, so the second resume starts from a fresh state and not from
  // what the first left behind.
  for (bool resumeWithPlay : {false, true}) {
    SCOPED_TRACE(resumeWithPlay ? "Play" : "UnPause");
    auto* s = NewSource(Tone(1.0));
    s->Play();
    world.RunSeconds(0.3);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    world.RunSeconds(2.0);  // far beyond the clip's end
    // The clip lasts 1 s and 2 s went by, so a position that still advanced while paused would be
    // plainly off.
    EXPECT_NEAR(s->time(), 0.3, 0.02);
    if (resumeWithPlay) s->Play(); else s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    world.RunSeconds(0.2);
    EXPECT_NEAR(s->time(), 0.5, 0.02);
  }
}

TEST_F(AudioSourceTest, PlayOnAPlayingOrStoppedSourceStartsAfresh) {
  auto* s = NewSource(Tone(1.0));
  s->Play();
  world.RunSeconds(0.4);
  s->Play();
  // Read before any frame runs: Play() itself resets the position.
  EXPECT_EQ(s->time(), 0.0f);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, NegativePitchPlaysBackwardFromWhereTheClipIs) {
  auto* s = NewSource(Tone(1.0));
  // From a fresh start it runs from the end down to the beginning, then stops.
  s->pitch = -1;
  s->Play();
  // No frame has run yet, so Play() has already moved the position to the end; starting at 0 would
  // finish the clip at once.
  EXPECT_NEAR(s->time(), 1.0, 1e-3);
  world.RunSeconds(0.25);
  EXPECT_NEAR(s->time(), 0.75, 0.02);
  // 0.25 + 0.8 = 1.05 s, just past the clip's length.
  world.RunSeconds(0.8);
  EXPECT_FALSE(s->isPlaying());

  // The gate's turn-around: forward a while, pause, reverse the pitch and play on.
  s->pitch = 1;
  s->Play();
  world.RunSeconds(0.4);
  // The pause holds 0.4 s, and Play() then continues backward from it: 0.4 - 0.3 = 0.1. The next
  // 0.15 s run past the start, which ends the clip.
  s->Pause();
  s->pitch = -1;
  s->Play();
  world.RunSeconds(0.3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 0.02);
  world.RunSeconds(0.15);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PitchScalesTheRateAndZeroFreezes) {
  auto* s = NewSource(Tone(1.0));
  s->pitch = 2;
  s->Play();
  world.RunSeconds(0.25);
  EXPECT_NEAR(s->time(), 0.5, 0.03);
  // The pitch is changed while playing and takes effect without another Play(). At 0 the position
  // stands still, yet the source still counts as playing because the clip never reaches an end.
  s->pitch = 0;
  world.RunSeconds(1.0);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5, 0.03);
}

TEST_F(AudioSourceTest, OneShotsOverlapWithoutTouchingTheMainClip) {
  auto main = Tone(0.2);
  auto shot = Tone(0.3, 880);
  auto* s = NewSource(main);
  s->Play();
  s->PlayOneShot(shot, 0.5f);
  // The second shot starts at 0.1 s, so it ends at 0.4 s, while the main clip ends at 0.2 s and
  // the first shot at 0.3 s.
  world.RunSeconds(0.1);
  s->PlayOneShot(shot);
  EXPECT_EQ(s->oneShots().size(), 2u);
  EXPECT_EQ(s->clip, main);
  world.RunSeconds(0.25);  // main clip and the first shot are over, the second is not
  // isPlaying() also counts one-shots, whereas time() speaks for the main clip only and is back at
  // 0.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_EQ(s->oneShots().size(), 1u);
  world.RunSeconds(0.1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->oneShots().empty());
}

TEST_F(AudioSourceTest, OneShotOnAPausedSourcePlaysWhileTheRestWaits) {
  // Game over pauses every source, then plays its sting on one of them.
  auto* s = NewSource(Tone(1.0));
  s->Play();
  world.RunSeconds(0.2);
  s->Pause();
  s->PlayOneShot(Tone(0.3, 660));
  // Both hold at once: the shot plays while the main clip stays paused. Code that looks for paused
  // sources must not take isPlaying() as the opposite of isPaused().
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  world.RunSeconds(0.5);
  // The shot is over after 0.3 s, so only the paused clip is left, still at 0.2 s.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_NEAR(s->time(), 0.2, 0.02);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, StopEndsTheClipAndEveryOneShot) {
  auto* s = NewSource(Tone(1.0));
  s->Play();
  s->PlayOneShot(Tone(1.0));
  // Unlike a pause, this drops the shots and leaves nothing to resume.
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(s->isPaused());
  EXPECT_TRUE(s->oneShots().empty());
}

TEST_F(AudioSourceTest, SourcesThatAreOffStaySilent) {
  auto* s = NewSource(Tone(1.0));
  s->entity().SetActive(false);
  // Both calls are ignored on an inactive entity; neither is kept for later.
  s->Play();
  s->PlayOneShot(Tone(1.0));
  EXPECT_FALSE(s->isPlaying());

  s->entity().SetActive(true);
  s->Play();
  s->SetEnabled(false);  // switching a playing source off stops it
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsTheClipEachTimeTheSourceIsEnabled) {
  // Made without a clip, so the automatic start on creation has nothing to play. The clip is set
  // while the source is off, and enabling it is then the only thing that can start it.
  auto* s = NewSource();
  s->SetEnabled(false);
  s->clip = Tone(1.0);
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying());
  s->playOnAwake = false;
  // Switching off stops the first playback, so with playOnAwake cleared nothing may be playing
  // after the next enable.
  s->SetEnabled(false);
  s->SetEnabled(true);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SetTimeSeeksWithinTheClip) {
  auto* s = NewSource(Tone(1.0));
  s->Play();
  s->SetTime(0.7f);
  EXPECT_NEAR(s->time(), 0.7, 1e-4);
  // A time beyond the clip is clamped to its length, 1.0. The source ends in the next frame, not
  // within the call.
  s->SetTime(5.0f);
  EXPECT_NEAR(s->time(), 1.0, 1e-4);
  world.Step();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, GainFollowsVolumeMuteBlendAndRolloff) {
  struct Case {
    AudioRolloffMode mode;
    float blend, volume, distance, expected;
    bool mute;
  };
  const Case cases[] = {
      {AudioRolloffMode::Logarithmic, 1, 1, 0.5f, 1.0f, false},   // inside minDistance
      {AudioRolloffMode::Logarithmic, 1, 1, 4, 0.25f, false},     // min / distance
      {AudioRolloffMode::Logarithmic, 1, 1, 100, 0.1f, false},    // stops falling at maxDistance
      {AudioRolloffMode::Linear, 1, 1, 5.5f, 0.5f, false},        // halfway from min to max
      {AudioRolloffMode::Linear, 1, 1, 10, 0.0f, false},          // silent at maxDistance
      {AudioRolloffMode::Linear, 1, 1, 60, 0.0f, false},
      {AudioRolloffMode::Linear, 0.25f, 1, 60, 0.75f, false},     // gunner alerts: 2D part stays
      {AudioRolloffMode::Linear, 0, 0.5f, 60, 0.5f, false},       // 2D ignores distance
      {AudioRolloffMode::Logarithmic, 0, 1, 0, 0.0f, true},       // mute
      {AudioRolloffMode::Logarithmic, 0, 3, 0, 1.0f, false},      // volume is 0..1
  };
  // No clip is needed, since GainAt() is asked directly and nothing is played.
  auto* s = NewSource();
  s->minDistance = 1;
  s->maxDistance = 10;
  for (const auto& c : cases) {
    s->rolloffMode = c.mode;
    s->spatialBlend = c.blend;
    s->volume = c.volume;
    s->mute = c.mute;
    EXPECT_NEAR(s->GainAt(c.distance), c.expected, 1e-4)
        << "blend " << c.blend << " distance " << c.distance << " mode " << static_cast<int>(c.mode);
  }
  s->mute = false;
  s->volume = 1;
  s->spatialBlend = 0;
  EXPECT_NEAR(s->GainAt(0, 0.3f), 0.3f, 1e-5);  // one-shot volume scale
}

TEST_F(AudioSourceTest, SceneDataSetsFieldsAndLoadsGeneratedClipsByName) {
  // playOnAwake is left out of the data, so the last check relies on its default being on.
  world.LoadSceneText(R"({"entities": [{"name": "Alarm", "components": [{"type": "AudioSource",
      "clip": "ui_click", "loop": true, "volume": 0.5, "rolloffMode": "Linear", "spatialBlend": 0.25,
      "maxDistance": 50}]}]})");
  auto* s = FindObjectOfType<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip, nullptr);
  EXPECT_EQ(s->clip->name, "ui_click");
  EXPECT_GT(s->clip->samples(), 0);
  EXPECT_EQ(s->rolloffMode, AudioRolloffMode::Linear);
  EXPECT_EQ(s->maxDistance, 50.0f);
  EXPECT_TRUE(s->isPlaying());  // playOnAwake
}

TEST_F(AudioSourceTest, UnknownClipNameFailsTheLoadNamingTheFile) {
  // The load reports a missing clip by throwing, and the message must carry the file name so that
  // the bad entry can be found.
  try {
    world.LoadSceneText(R"({"entities": [{"name": "A", "components": [{"type": "AudioSource", "clip": "no_such_clip"}]}]})");
    FAIL() << "the load should fail";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_clip.wav"), std::string::npos) << e.what();
  }
  // A failed load must leave no half-built source in the world.
  EXPECT_EQ(FindObjectOfType<AudioSource>(), nullptr);
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheSystemAlone) {
  auto* s = NewSource(Tone(1.0));
  s->Play();
  s->PlayOneShot(Tone(1.0));
  // Destroyed while a clip and a shot are both playing; the frames that follow would touch the
  // dead source if the system still held it.
  DestroyImmediate(&s->entity());
  world.RunSeconds(0.1);
  EXPECT_TRUE(FindObjectsOfType<AudioSource>().empty());
}

}  // namespace
}  // namespace gw::testing
