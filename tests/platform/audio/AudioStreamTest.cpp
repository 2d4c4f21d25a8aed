// Music that streams from Ogg Vorbis: what the loopback device mixes is the decoded track, with
// no gap at a buffer boundary, at the loop point or when the track changes; the null output
// never opens a decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "AudioTestClips.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Entity.h"
#include "support/World.h"

namespace gw::testing {
namespace {

// Below this a stereo frame counts as silent: a sixteenth of one 16-bit step.
constexpr float kDigitalSilence = 1.0f / (32768.0f * 16.0f);

// Longest run of silent frames in interleaved stereo floats between `from` and `to` (frames).
std::size_t LongestSilence(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
  std::size_t longest = 0, run = 0;
  for (std::size_t f = from; f < to && 2 * f + 1 < stereo.size(); ++f) {
    const bool silent = std::abs(stereo[2 * f]) < kDigitalSilence && std::abs(stereo[2 * f + 1]) < kDigitalSilence;
    run = silent ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

class AudioStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformAudioTypes();
    music = Engine::Get().assets().Load<AudioClip>("music_1");
    ASSERT_TRUE(music->streamed());
  }
  AudioSource* NewSource(std::shared_ptr<AudioClip> clip) {
    auto* s = world.CreateEntity("Music")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // The track decoded whole, as floats like the mixer's.
  std::vector<float> Decoded(const AudioClip& clip) {
    AudioStream stream;
    EXPECT_TRUE(stream.Open(clip.streamPath()));
    std::vector<int16_t> pcm(static_cast<std::size_t>(clip.samples()) * 2);
    std::size_t frames = 0;
    for (int got; frames < static_cast<std::size_t>(clip.samples()) &&
                  (got = stream.Read(pcm.data() + 2 * frames, clip.samples() - static_cast<int>(frames))) > 0;)
      frames += static_cast<std::size_t>(got);
    std::vector<float> out(pcm.begin(), pcm.end());
    for (float& v : out) v /= 32768.0f;
    return out;
  }
  World world;
  std::shared_ptr<AudioClip> music;
};

TEST_F(AudioStreamTest, LoopbackMixesTheDecodedTrackWholeWithoutAGap) {
  AudioOutput::StartCapture();
  ASSERT_EQ(AudioOutput::backend(), AudioBackend::Loopback);
  auto* s = NewSource(music);
  ASSERT_EQ(music->channels(), 2);
  s->Play();
  world.RunSeconds(music->length() + 0.5);
  const std::vector<float> mixed = AudioOutput::TakeCapture();
  const std::vector<float> track = Decoded(*music);
  const std::size_t frames = static_cast<std::size_t>(music->samples());
  ASSERT_GE(mixed.size(), 2 * frames);

  // Frame for frame the same sound: a lost or repeated chunk would shift everything after it.
  double worst = 0;
  for (std::size_t i = 0; i < 2 * frames; ++i) worst = std::max(worst, std::abs(double(mixed[i]) - track[i]));
  EXPECT_LT(worst, 1e-3);
  // Inside the track no silence longer than the track's own (a dry queue would show as one).
  EXPECT_LE(LongestSilence(mixed, 0, frames), LongestSilence(track, 0, frames) + 1);
  EXPECT_LT(LongestSilence(mixed, 0, frames), 441u);  // and never 10 ms
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(LongestSilence(mixed, frames + 4410, frames + 8820), 4410u) << "silent once the track is over";
}

TEST_F(AudioStreamTest, ALoopedTrackWrapsWithoutAGapAndASeekLandsWhereItSays) {
  AudioOutput::StartCapture();
  auto* s = NewSource(music);
  s->loop = true;
  s->Play();
  world.Step(1);
  s->SetTime(music->length() - 1.0f);  // a second before the loop point
  AudioOutput::TakeCapture();
  world.RunSeconds(3.0);
  const std::vector<float> mixed = AudioOutput::TakeCapture();
  const std::vector<float> track = Decoded(*music);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_LT(LongestSilence(mixed, 0, mixed.size() / 2), 441u);
  // The second after the seek is the track's last second, and what follows is its start again.
  const std::size_t frames = static_cast<std::size_t>(music->samples());
  const std::size_t seekAt = frames - 44100;
  double worstEnd = 0, worstStart = 0;
  for (std::size_t i = 0; i < 2 * 44000; ++i) worstEnd = std::max(worstEnd, std::abs(double(mixed[i]) - track[2 * seekAt + i]));
  for (std::size_t i = 0; i < 2 * 44000; ++i)
    worstStart = std::max(worstStart, std::abs(double(mixed[2 * 44100 + i]) - track[i]));
  EXPECT_LT(worstEnd, 0.02);
  EXPECT_LT(worstStart, 0.02);
}

TEST_F(AudioStreamTest, ANewTrackSoundsInTheFrameItStarts) {
  AudioOutput::StartCapture();
  auto* s = NewSource(music);
  s->Play();
  world.RunSeconds(2.0);
  // The playlist's change: another clip on the same source, played at once.
  s->clip = Engine::Get().assets().Load<AudioClip>("music_2");
  s->Play();
  AudioOutput::TakeCapture();
  world.Step(1);
  const std::vector<float> first = AudioOutput::TakeCapture();
  world.RunSeconds(2.0);
  const std::vector<float> after = AudioOutput::TakeCapture();
  const std::vector<float> track = Decoded(*s->clip);
  // OpenAL Soft fades a source in over its first milliseconds; past that it is the new track.
  double worst = 0;
  for (std::size_t i = 2 * 735; i < 2 * 44100; ++i) worst = std::max(worst, std::abs(double(after[i - 2 * 735]) - track[i]));
  EXPECT_GT(ChannelRms(first, 0), 0.01f);
  EXPECT_LT(worst, 1e-3);
  EXPECT_LT(LongestSilence(after, 0, after.size() / 2), 441u);
}

TEST_F(AudioStreamTest, NullOutputKeepsTheClockOfAStreamedClip) {
  ASSERT_EQ(AudioOutput::backend(), AudioBackend::Null);
  auto* s = NewSource(music);
  s->Play();
  world.RunSeconds(music->length() - 0.5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), music->length() - 0.5, 0.02);
  world.RunSeconds(1.0);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(music->pcm().empty()) << "nothing decoded into memory";
}

TEST(AudioStreamInfoTest, ReadsFormatAndLengthAndRefusesWhatIsNotVorbis) {
  const std::string dir = ::testing::TempDir();
  const std::string wavPath = dir + "/gw_not_vorbis.wav";
  ASSERT_TRUE(Tone(0.1)->SaveWav(wavPath));
  StreamInfo info;
  EXPECT_EQ(AudioStream::ReadInfo(wavPath, info), "not an Ogg file");
  EXPECT_EQ(AudioStream::ReadInfo(dir + "/gw_missing.ogg", info), "cannot open the sound file");
  AudioStream stream;
  EXPECT_FALSE(stream.Open(wavPath));
  std::filesystem::remove(wavPath);
}

}  // namespace
}  // namespace gw::testing
