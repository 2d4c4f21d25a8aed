// The synthesised clips in the build tree: every clip the content names is there, sounds, does
// not clip, and the loops join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Engine.h"
#include "support/World.h"

namespace gw::testing {
namespace {

struct Expect {
  const char* name;
  bool loops;
  double minSeconds, maxSeconds;
};
const Expect kClips[] = {
    {"engine_loop", true, 0.5, 3},   {"turbo_whine", true, 0.5, 3},   {"mg_shot", false, 0.05, 1},
    {"mg_loop", true, 0.5, 3},       {"shotgun_shot", false, 0.2, 2}, {"carbine_shot", false, 0.1, 1},
    {"rocket_shot", false, 0.3, 3},  {"enemy_shot", false, 0.1, 1},   {"flame_loop", true, 0.5, 4},
    {"bullet_impact_1", false, 0.05, 1}, {"bullet_impact_2", false, 0.05, 1}, {"bullet_impact_3", false, 0.05, 1},
    {"explosion", false, 1, 5},      {"car_hit", false, 0.2, 2},      {"player_hit", false, 0.1, 1},
    {"barrel_hit", false, 0.2, 2},   {"crate_pickup", false, 0.2, 2}, {"gate_motor", false, 1, 5},
    {"ui_click", false, 0.02, 0.3},  {"game_over", false, 1, 5},      {"enemy_steps", true, 0.3, 2},
    {"enemy_attack", false, 0.2, 1}, {"enemy_hit_1", false, 0.1, 1},  {"enemy_hit_2", false, 0.1, 1},
    {"enemy_hit_3", false, 0.1, 1},  {"enemy_death_1", false, 0.5, 2}, {"enemy_death_2", false, 0.5, 2},
    {"enemy_alert_1", false, 0.2, 1}, {"enemy_alert_2", false, 0.2, 1}, {"music_1", true, 60, 120},
    {"music_2", true, 60, 120},      {"music_3", true, 60, 120},      {"music_menu", true, 60, 120},
    {"music_garage", true, 60, 120},
};

// The samples of a clip: its own, or those its stream decodes to.
wav::Samples SamplesOf(const AudioClip& clip) {
  if (!clip.streamed()) return clip.pcm();
  AudioStream stream;
  EXPECT_TRUE(stream.Open(clip.streamPath()));
  wav::Samples all(static_cast<std::size_t>(clip.samples() + 4096) * static_cast<std::size_t>(clip.channels()));
  std::size_t frames = 0;
  for (int got; (got = stream.Read(all.data() + frames * static_cast<std::size_t>(clip.channels()), 4096)) > 0;) {
    frames += static_cast<std::size_t>(got);
    if (frames + 4096 > all.size() / static_cast<std::size_t>(clip.channels())) break;
  }
  // The length read from the file's last page without decoding is what the decoder gives.
  EXPECT_EQ(frames, static_cast<std::size_t>(clip.samples()));
  all.resize(frames * static_cast<std::size_t>(clip.channels()));
  return all;
}

TEST(GeneratedClipsTest, EveryClipSoundsAndLoopsJoinWithoutAClick) {
  RegisterPlatformAudioTypes();
  World world;
  for (const auto& e : kClips) {
    SCOPED_TRACE(e.name);
    std::shared_ptr<AudioClip> clip;
    ASSERT_NO_THROW(clip = Engine::Get().assets().Load<AudioClip>(e.name));
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->length(), e.minSeconds);
    EXPECT_LE(clip->length(), e.maxSeconds);
    // Music streams from Ogg Vorbis; every other clip is PCM in memory.
    EXPECT_EQ(clip->streamed(), std::string(e.name).starts_with("music_"));
    const wav::Samples pcm = SamplesOf(*clip);
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // The music is mastered as a bed about 17 dB under the effects (see tools/sfx/Music.cpp).
    EXPECT_GT(peak, clip->streamed() ? 3000 : 8000) << "too quiet";
    EXPECT_LT(peak, 32767) << "clipped";
    if (!e.loops) continue;
    // Across the seam the wave may not jump further than it does on either side of it.
    const std::size_t ch = static_cast<std::size_t>(clip->channels());
    const std::size_t n = pcm.size();
    const std::size_t edge = std::min(n / 2, static_cast<std::size_t>(clip->frequency()) * ch);  // a second
    for (std::size_t c = 0; c < ch; ++c) {
      int maxStep = 0;
      for (std::size_t i = c + ch; i < edge; i += ch) maxStep = std::max(maxStep, std::abs(pcm[i] - pcm[i - ch]));
      for (std::size_t i = n - edge + c + ch; i < n; i += ch) maxStep = std::max(maxStep, std::abs(pcm[i] - pcm[i - ch]));
      EXPECT_LE(std::abs(pcm[c] - pcm[n - ch + c]), maxStep) << "channel " << c;
    }
  }
}

TEST(GeneratedClipsTest, MusicTracksAreDistinct) {
  RegisterPlatformAudioTypes();
  World world;
  auto a = Engine::Get().assets().Load<AudioClip>("music_1");
  auto b = Engine::Get().assets().Load<AudioClip>("music_2");
  auto c = Engine::Get().assets().Load<AudioClip>("music_3");
  EXPECT_NE(a->samples(), b->samples());
  EXPECT_NE(b->samples(), c->samples());
  EXPECT_NE(a->samples(), c->samples());
}

}  // namespace
}  // namespace gw::testing
