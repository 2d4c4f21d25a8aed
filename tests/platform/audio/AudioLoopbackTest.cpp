// What actually comes out of OpenAL Soft, mixed on demand through its loopback device in step with
// the virtual clock: 735 stereo frames for every 1/60 s frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "AudioTestClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/Wav.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// At 44100 frames a second this is 441 frames, so one second of sound gives 100 levels.
constexpr std::size_t kWindow = kTestRate / 100;  // 10 ms
// A window counts as sounding only above this level, which leaves room for tiny residues in the
// mix.
constexpr float kSilent = 0.003f;

class AudioLoopbackTest : public ::testing::Test {
 protected:
  // Capture starts before any source exists, so the first Take() of a test covers everything since
  // its start.
  void SetUp() override {
    RegisterPlatformAudioTypes();
    AudioOutput::StartCapture();
    ASSERT_EQ(AudioOutput::backend(), AudioBackend::Loopback);
  }
  AudioSource* NewSource(std::shared_ptr<AudioClip> clip, Vec3 at = Vec3(0)) {
    Entity* e = world.CreateEntity("Speaker");
    e->transform().SetPosition(at);
    auto* s = e->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Levels of what was mixed since the last call, in 10 ms windows.
  std::vector<float> Take() { return Levels(AudioOutput::TakeCapture(), kWindow); }
  // Measures from the first loud window to the last, so a gap in between still counts as sounding.
  // Windows 0 to 49 give (49 - 0 + 1) * 0.01 = 0.5 s; no loud window gives 0.
  static double SoundingSeconds(const std::vector<float>& levels) {
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(levels.size()); ++i)
      if (levels[static_cast<std::size_t>(i)] > kSilent) {
        if (first < 0) first = i;
        last = i;
      }
    return first < 0 ? 0.0 : (last - first + 1) * 0.01;
  }
  // Picks the window that holds the given moment: 0.6 s is window 60. A time past the end of the
  // levels throws, because at() checks the range.
  static float At(const std::vector<float>& levels, double seconds) {
    return levels.at(static_cast<std::size_t>(seconds * 100));
  }
  World world;
};

TEST_F(AudioLoopbackTest, ClipPlayedThroughASourceSoundsForItsLength) {
  auto* s = NewSource(Tone(0.5));
  s->Play();
  world.RunSeconds(1.0);
  auto levels = Take();
  // 60 frames of 735 make 44100, which is exactly 100 windows of 441.
  ASSERT_EQ(levels.size(), 100u);
  EXPECT_GT(At(levels, 0.0), 0.1f);
  EXPECT_NEAR(SoundingSeconds(levels), 0.5, 0.02);
  EXPECT_LT(At(levels, 0.6), kSilent);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioLoopbackTest, PauseSilencesAndResumeContinuesFromTheSamePlace) {
  // A ramp rather than a steady tone, because only a changing loudness can show where playback
  // resumed.
  auto* s = NewSource(Ramp(1.0));
  s->Play();
  world.RunSeconds(0.3);
  auto before = Take();
  s->Pause();
  world.RunSeconds(0.4);
  auto paused = Take();
  s->UnPause();
  world.RunSeconds(1.0);
  auto after = Take();

  EXPECT_LT(*std::max_element(paused.begin(), paused.end()), kSilent);
  // The ramp's loudness tells the position: it picks up where it stopped...
  EXPECT_NEAR(At(after, 0.0) / before.back(), 1.0, 0.1);
  // ...and only the rest of the clip is left.
  EXPECT_NEAR(SoundingSeconds(after), 0.7, 0.02);
}

TEST_F(AudioLoopbackTest, NegativePitchPlaysTheClipBackward) {
  auto* s = NewSource(Ramp(1.0));
  s->Play();
  world.RunSeconds(1.1);
  auto forward = Take();
  // The clip has run out by now, so this Play() starts afresh, at the end of the clip.
  s->pitch = -1;
  s->Play();
  world.RunSeconds(1.1);
  auto backward = Take();

  EXPECT_NEAR(SoundingSeconds(backward), 1.0, 0.02);
  // Windows mirror each other: the one at t going backward matches the one at 0.99 - t going
  // forward, so window 10 is set against window 89. The tolerance is 4% of the level near the loud
  // end, the same for the quiet windows.
  for (double t : {0.1, 0.3, 0.5, 0.7, 0.9})
    EXPECT_NEAR(At(backward, t), At(forward, 0.99 - t), 0.04 * At(forward, 0.95)) << "at " << t;

  // Turning round in the middle: forward half-way, then back down to the start.
  s->pitch = 1;
  s->Play();
  world.RunSeconds(0.5);
  auto out = Take();
  // Pausing first is what keeps the position: Play() on a paused source goes on from there, while
  // on a playing one it would start again at the end of the clip.
  s->Pause();
  s->pitch = -1;
  s->Play();
  // Longer than the half second left, so the sounding time below also shows that playback stops at
  // the start of the clip.
  world.RunSeconds(0.7);
  auto back = Take();
  // OpenAL Soft fades a source in over ~15 ms when it starts inside a buffer; past that the
  // level mirrors the way up.
  EXPECT_NEAR(At(back, 0.03) / At(out, 0.46), 1.0, 0.1);
  EXPECT_GT(At(back, 0.05), At(back, 0.4));
  EXPECT_NEAR(SoundingSeconds(back), 0.5, 0.02);
}

TEST_F(AudioLoopbackTest, PausingEverythingThatPlaysSilencesItAndResumingBringsItBack) {
  auto* music = NewSource(Tone(5.0, 220));
  music->loop = true;
  auto* engine = NewSource(Tone(2.0, 110), Vec3(3, 0, 4));
  engine->spatialBlend = 1;
  auto* quiet = NewSource(Tone(3.0, 330));  // never started: must stay stopped
  music->Play();
  engine->Play();
  // The shot belongs to the engine's source, so three sounds come from two sources, and pausing
  // that source must hold both of its sounds.
  engine->PlayOneShot(Tone(1.5, 880));
  world.RunSeconds(0.5);
  EXPECT_GT(Take().back(), 0.05f);

  // The session's pause: every live source that is playing, remembered and paused.
  std::vector<Ref<AudioSource>> paused;
  // The list is built by asking what plays now, which keeps the quiet source out of it and so out
  // of the resume.
  for (AudioSource* a : FindObjectsOfType<AudioSource>())
    if (a->isPlaying()) {
      paused.emplace_back(a);
      a->Pause();
    }
  EXPECT_EQ(paused.size(), 2u);
  world.RunSeconds(1.0);
  auto silence = Take();
  // The maximum is checked, so one loud window anywhere in the pause fails the test.
  EXPECT_LT(*std::max_element(silence.begin(), silence.end()), kSilent);
  EXPECT_NEAR(music->time(), 0.5, 0.02);

  // The references are tested before use because a source may be destroyed while the pause lasts.
  for (auto& a : paused)
    if (a) a->UnPause();
  world.RunSeconds(0.2);
  auto resumed = Take();
  // Here the minimum counts: each window must sound, so a late or broken resume shows up.
  EXPECT_GT(*std::min_element(resumed.begin(), resumed.end()), 0.05f);
  EXPECT_NEAR(music->time(), 0.7, 0.02);
  EXPECT_NEAR(engine->time(), 0.7, 0.02);
  EXPECT_FALSE(quiet->isPlaying());
}

// Sources 0 to 2 play at volume 1 for 0.3 s; sources 3 to 5 last 1 s at volumes 0.5, 0.6 and 0.7.
// With three device voices the first group gets them all until it ends.
TEST_F(AudioLoopbackTest, MoreSourcesThanDeviceVoicesKeepTheLoudestAudible) {
  AudioOutput::SetMaxRealVoices(3);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 6; ++i) {
    auto* s = NewSource(Tone(i < 3 ? 0.3 : 1.0, 200 + 50 * i));
    s->volume = i < 3 ? 1.0f : 0.2f + 0.1f * i;  // the three loud ones end first
    s->Play();
    sources.push_back(s);
  }
  // Voices are counted after a frame has run, once the sources have been ranked against each
  // other.
  world.Step();
  EXPECT_EQ(AudioOutput::realVoiceCount(), 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sources[static_cast<std::size_t>(i)]->mainVoice().real >= 0, i < 3) << i;

  // Virtual voices keep time; when the loud ones end the others take the device voices.
  world.RunSeconds(0.4);
  for (int i = 3; i < 6; ++i) {
    EXPECT_TRUE(sources[static_cast<std::size_t>(i)]->isPlaying());
    EXPECT_GE(sources[static_cast<std::size_t>(i)]->mainVoice().real, 0) << i;
    // The extra 1/60 s is the single Step() above, which the virtual voices also had to count.
    EXPECT_NEAR(sources[static_cast<std::size_t>(i)]->time(), 0.4 + 1.0 / 60, 0.02);
  }
  EXPECT_EQ(AudioOutput::realVoiceCount(), 3);
  // Drops the sound mixed so far, loud sources included, so the last level comes from the
  // remaining three alone.
  Take();
  world.RunSeconds(0.2);
  EXPECT_GT(Take().back(), 0.05f);
}

// With one device voice, the source with priority 0 gets it at a tenth of the other's volume. The
// loser's voice has real == -1, meaning it holds no device voice.
TEST_F(AudioLoopbackTest, PriorityWinsOverLoudness) {
  AudioOutput::SetMaxRealVoices(1);
  auto* loud = NewSource(Tone(1.0));
  auto* important = NewSource(Tone(1.0));
  important->volume = 0.1f;
  important->priority = 0;
  loud->Play();
  important->Play();
  world.Step();
  EXPECT_GE(important->mainVoice().real, 0);
  EXPECT_EQ(loud->mainVoice().real, -1);
}

TEST_F(AudioLoopbackTest, ThreeDSourcesPanAndFadeWithTheListener) {
  Entity* ears = world.CreateEntity("Ears");
  ears->AddComponent<AudioListener>();
  auto* s = NewSource(Tone(5.0), Vec3(10, 0, 0));  // to the listener's right
  s->loop = true;
  s->minDistance = 1;
  s->maxDistance = 20;
  s->rolloffMode = AudioRolloffMode::Linear;
  s->Play();
  struct Case {
    const char* what;
    float blend;
    float listenerYaw;
    Vec3 at;
    // Both false means the two channels must match.
    bool rightLouder, leftLouder;
  };
  const Case cases[] = {
      {"2D: centred", 0, 0, Vec3(10, 0, 0), false, false},
      {"3D: on the right", 1, 0, Vec3(10, 0, 0), true, false},
      {"3D: listener turned round", 1, 180, Vec3(10, 0, 0), false, true},
      {"half 3D still leans right", 0.5f, 0, Vec3(10, 0, 0), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s->spatialBlend = c.blend;
    s->transform().SetPosition(c.at);
    ears->transform().SetEulerAngles(Vec3(0, c.listenerYaw, 0));
    // One frame runs with the new placement and its sound is thrown away, so the 0.1 s measured
    // next holds nothing of the previous case.
    world.Step();
    AudioOutput::TakeCapture();
    world.RunSeconds(0.1);
    auto mix = AudioOutput::TakeCapture();
    float left = ChannelRms(mix, 0), right = ChannelRms(mix, 1);
    // Without this a silent mix would pass the centred case, as two zeros are equal.
    EXPECT_GT(left + right, 0.01f);
    if (c.rightLouder) {
      EXPECT_GT(right, left * 1.5f);
    } else if (c.leftLouder) {
      EXPECT_GT(left, right * 1.5f);
    } else {
      EXPECT_NEAR(left, right, 0.02f * (left + right));
    }
  }
  // Linear roll-off reaches silence at maxDistance; 2D does not care.
  ears->transform().SetEulerAngles(Vec3(0));
  s->spatialBlend = 1;
  // 25 units away, beyond the maxDistance of 20 set above.
  s->transform().SetPosition(Vec3(0, 0, 25));
  world.Step();
  AudioOutput::TakeCapture();
  world.RunSeconds(0.1);
  auto far = Take();
  EXPECT_LT(*std::max_element(far.begin(), far.end()), kSilent);
}

TEST_F(AudioLoopbackTest, WithoutAListenerTheMainCameraHears) {
  Entity* camera = world.CreateEntity("Camera");
  // No AudioListener exists in this world, so the tag is what makes this entity the one that
  // hears.
  camera->tag = "MainCamera";
  camera->transform().SetEulerAngles(Vec3(0, 90, 0));  // facing +x: the source below is to its left
  auto* s = NewSource(Tone(1.0), Vec3(0, 0, 10));
  s->spatialBlend = 1;
  s->Play();
  // At distance 10 the tone is faint, so the channels are compared as a ratio and not against
  // fixed levels.
  world.RunSeconds(0.2);
  auto mix = AudioOutput::TakeCapture();
  EXPECT_GT(ChannelRms(mix, 0), ChannelRms(mix, 1) * 1.5f);
}

TEST_F(AudioLoopbackTest, MuteSilencesWithoutStopping) {
  auto* s = NewSource(Tone(1.0));
  s->mute = true;
  s->Play();
  world.RunSeconds(0.3);
  auto levels = Take();
  EXPECT_LT(*std::max_element(levels.begin(), levels.end()), kSilent);
  EXPECT_TRUE(s->isPlaying());
  s->mute = false;
  world.RunSeconds(0.2);
  EXPECT_GT(Take().back(), 0.05f);
}

TEST_F(AudioLoopbackTest, DestroyingAPlayingSourceFreesItsDeviceVoice) {
  auto* s = NewSource(Tone(1.0));
  s->Play();
  s->PlayOneShot(Tone(1.0));
  world.Step();
  // One voice for the main clip and one for the shot.
  EXPECT_EQ(AudioOutput::realVoiceCount(), 2);
  DestroyImmediate(&s->entity());
  // The count is read after a frame, so the output has had its chance to drop voices whose source
  // is gone.
  world.Step();
  EXPECT_EQ(AudioOutput::realVoiceCount(), 0);
  // Empties the capture of what sounded before the destruction; only later sound is judged.
  Take();
  world.RunSeconds(0.1);
  auto levels = Take();
  EXPECT_LT(*std::max_element(levels.begin(), levels.end()), kSilent);
}

TEST_F(AudioLoopbackTest, RecordingWritesWhatWasPlayedInStepWithTheClock) {
  // The refused recording at the end of this test logs this error on purpose, so it is announced
  // to the world first.
  world.ExpectErrors({"Audio: cannot write /nonexistent-dir/x.wav"});
  const std::string path = ::testing::TempDir() + "/gw_audio_recording.wav";
  ASSERT_TRUE(AudioOutput::StartRecording(path));
  auto* s = NewSource(Tone(0.25));
  s->Play();
  world.RunSeconds(0.5);
  AudioOutput::StopRecording();

  wav::Pcm16 pcm;
  ASSERT_EQ(wav::Read(path, pcm), "");
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.frequency, AudioOutput::sampleRate());
  // Half a second is 30 frames, each with 735 stereo pairs: 44100 samples in all.
  EXPECT_EQ(pcm.samples.size(), 30u * 735u * 2u);
  std::vector<float> asFloat(pcm.samples.begin(), pcm.samples.end());
  // Brings the 16-bit steps back to about -1..1, the scale on which kSilent is defined.
  for (auto& v : asFloat) v /= 32767.0f;
  EXPECT_NEAR(SoundingSeconds(Levels(asFloat, kWindow)), 0.25, 0.02);
  std::filesystem::remove(path);

  // Created only now, so the count below covers this one failure and nothing logged earlier.
  LogCapture log;
  Log::SetQuiet(true);
  EXPECT_FALSE(AudioOutput::StartRecording("/nonexistent-dir/x.wav"));
  Log::SetQuiet(false);
  EXPECT_EQ(log.ErrorCount(), 1);
}

}  // namespace
}  // namespace gw::testing
