// The sound device as chosen at start. CTest also runs it with OpenAL Soft's null driver (a
// device that opens) and with no usable driver at all (the fallback); left to itself it takes
// whatever this machine has.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "AudioTestClips.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "support/World.h"

namespace gw::testing {
namespace {

std::string Drivers() {
  const char* d = std::getenv("ALSOFT_DRIVERS");
  return d ? d : "";
}

TEST(AudioDeviceTest, DeviceOpensOrFallsBackToSilenceWithOneLogLine) {
  RegisterPlatformAudioTypes();
  World world;
  LogCapture log;
  Log::SetQuiet(true);
  AudioOutput::Use(AudioBackend::Device);
  Log::SetQuiet(false);
  auto* s = world.CreateEntity("Speaker")->AddComponent<AudioSource>();
  s->clip = Tone(0.5);
  s->Play();
  world.Step();
  if (Drivers() == "nodriver") {
    EXPECT_EQ(AudioOutput::backend(), AudioBackend::Null);
  } else if (Drivers() == "null") {
    EXPECT_EQ(AudioOutput::backend(), AudioBackend::Device);
  }
  if (AudioOutput::backend() == AudioBackend::Null) {
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("no sound device"));
    EXPECT_EQ(AudioOutput::realVoiceCount(), 0);
  } else {
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(AudioOutput::realVoiceCount(), 1);
  }
  // Either way the clock, not the device, says when the clip is over.
  s->Pause();
  world.RunSeconds(1.0);
  EXPECT_TRUE(s->isPaused());
  s->UnPause();
  world.RunSeconds(0.45);
  EXPECT_TRUE(s->isPlaying());
  world.RunSeconds(0.1);
  EXPECT_FALSE(s->isPlaying());
}

// Music on a device that plays in real time: the queue is refilled frame by frame for longer than
// it holds, through a pause and a seek, with no error and the voice on a real source throughout.
TEST(AudioDeviceTest, StreamedMusicKeepsPlayingOnARealTimeDevice) {
  RegisterPlatformAudioTypes();
  World world;
  LogCapture log;
  Log::SetQuiet(true);
  AudioOutput::Use(AudioBackend::Device);
  Log::SetQuiet(false);
  if (AudioOutput::backend() != AudioBackend::Device) GTEST_SKIP() << "no sound device here";
  auto* s = world.CreateEntity("Music")->AddComponent<AudioSource>();
  s->clip = Engine::Get().assets().Load<AudioClip>("music_1");
  ASSERT_TRUE(s->clip->streamed());
  s->Play();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      world.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  };
  frames(60);  // a second: more than the queue holds
  s->Pause();
  frames(10);
  s->UnPause();
  s->SetTime(s->clip->length() - 0.3f);
  frames(30);  // over the end of the track
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

}  // namespace
}  // namespace gw::testing
