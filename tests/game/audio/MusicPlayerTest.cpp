// The level music: playlist order from the random start, the checks every 2 s, the volume rule.
#include <gtest/gtest.h>

#include "audio/MusicPlayer.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/store/Prefs.h"
#include "support/World.h"

namespace gw {
void RegisterAudioTypes();
}

namespace gw::testing {
namespace {

// The samples are value-initialised to zero, and their number sets the length: 1.5 s gives 12000.
// Every clip in a playlist gets the same name, so the tests tell them apart by comparing the clips
// themselves.
std::shared_ptr<AudioClip> Silence(const char* name, double seconds) {
  return std::make_shared<AudioClip>(name, 1, 8000, std::vector<int16_t>(static_cast<std::size_t>(seconds * 8000)));
}

// Each test makes its own World, because the seed and the stored settings have to be in place
// before the player starts.
class MusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformAudioTypes();
    RegisterAudioTypes();
  }
  // A player with `count` clips of `seconds` each; Start runs in the first frame.
  MusicPlayer* NewPlayer(World& world, int count, double seconds) {
    Entity* e = world.CreateEntity("Music");
    // Nothing may sound by itself, so whatever plays later was started by the MusicPlayer.
    e->AddComponent<AudioSource>()->playOnAwake = false;
    auto* m = e->AddComponent<MusicPlayer>();
    // The list must be filled before the first frame, since Start works from its size: three clips
    // leave cml at 2, none leaves it at -1.
    for (int i = 0; i < count; ++i) m->levelMusicClips.push_back(Silence("track", seconds));
    world.Step();
    return m;
  }
  // Gives the index of the clip assigned to the source, or -1 if it is not in the level list. A
  // clip that has ended still counts, so callers check isPlaying separately.
  int Playing(const MusicPlayer& m) {
    for (std::size_t i = 0; i < m.levelMusicClips.size(); ++i)
      if (m.a->clip == m.levelMusicClips[i]) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(MusicPlayerTest, PlaysTheListInOrderFromTheClipAfterTheRandomPick) {
  // Seeds until every pick has been seen: whichever it is, the first clip is the next one.
  bool seen[3] = {false, false, false};
  for (uint64_t seed = 1; seed < 64 && !(seen[0] && seen[1] && seen[2]); ++seed) {
    World world({.seed = seed});
    MusicPlayer* m = NewPlayer(world, 3, 1.5);
    const int pick = m->c;
    // Checked before the pick is used as an index into seen.
    ASSERT_GE(pick, 0);
    ASSERT_LE(pick, 2);
    if (seen[pick]) continue;
    seen[pick] = true;
    SCOPED_TRACE("random pick " + std::to_string(pick));
    EXPECT_EQ(m->cml, 2);
    EXPECT_FALSE(m->a->isPlaying());
    world.RunSeconds(1.0);  // first check at 1 s
    std::vector<int> order;
    // The clips last 1.5 s and the checks come at 1, 3, 5 and 7 s, so each check finds silence and
    // moves on by one. A pick of 0 gives 1, 2, 0, 1, which also covers the wrap at the end.
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(m->a->isPlaying());
      order.push_back(Playing(*m));
      world.RunSeconds(2.0);
    }
    EXPECT_EQ(order, (std::vector<int>{(pick + 1) % 3, (pick + 2) % 3, pick, (pick + 1) % 3}));
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(MusicPlayerTest, ChecksEveryTwoSecondsAndNeverCutsAClipShort) {
  World world;
  MusicPlayer* m = NewPlayer(world, 2, 3.0);  // ends between two checks
  world.RunSeconds(0.95);
  EXPECT_FALSE(m->a->isPlaying());
  world.RunSeconds(0.1);
  const int first = Playing(*m);
  world.RunSeconds(2.0);  // 3 s: still playing, the check leaves it alone
  EXPECT_EQ(Playing(*m), first);
  // Started at 1 s and read just after 3 s: a clip restarted by the check would be near 0 instead.
  EXPECT_NEAR(m->a->time(), 2.0, 0.1);
  world.RunSeconds(1.5);  // ended at 4 s, silent until the check at 5 s
  EXPECT_FALSE(m->a->isPlaying());
  world.RunSeconds(0.5);
  EXPECT_TRUE(m->a->isPlaying());
  // With two clips the next index is always the other one: 0 becomes 1 and 1 becomes 0.
  EXPECT_EQ(Playing(*m), 1 - first);
}

TEST_F(MusicPlayerTest, OneClipRepeats) {
  World world;
  MusicPlayer* m = NewPlayer(world, 1, 1.5);
  EXPECT_EQ(m->c, 0);
  // Moves the readings to about 1.1, 3.1 and 5.1 s. The clip runs out at 2.5 and 4.5 s, so hearing
  // it at the later two means it was started again.
  world.RunSeconds(0.1);
  for (int k = 0; k < 3; ++k) {
    world.RunSeconds(k == 0 ? 1.0 : 2.0);  // just after each check
    EXPECT_TRUE(m->a->isPlaying());
    EXPECT_EQ(Playing(*m), 0);
  }
}

TEST_F(MusicPlayerTest, VolumeIsTheStoredMusicSettingInTenths) {
  struct Case {
    int setting;  // -1: not stored
    float volume;
  };
  // The unset case comes right after a stored 0 and expects full volume, so it also needs each
  // World to begin without the previous one's setting.
  for (const Case& c : {Case{10, 1.0f}, Case{5, 0.5f}, Case{0, 0.0f}, Case{-1, 1.0f}}) {
    SCOPED_TRACE(c.setting);
    World world;
    if (c.setting >= 0) Prefs::SetInt("cMusic", c.setting);
    MusicPlayer* m = NewPlayer(world, 2, 1.0);
    EXPECT_FLOAT_EQ(m->a->volume, c.volume);
  }
}

TEST_F(MusicPlayerTest, MissionMusicTakesOverFromTheLevelPlaylist) {
  World world;
  MusicPlayer* m = NewPlayer(world, 2, 10.0);
  m->missionMusicClips = {Silence("mission", 10.0)};
  // The mission list is filled after Start has already run, so cmm is set by hand to fit its
  // single clip.
  m->cmm = 0;
  world.RunSeconds(1.5);
  ASSERT_TRUE(m->a->isPlaying());
  // The level track has most of its 10 s left, so the silence that follows comes from the switch.
  // The mission clip is only put on by the first MissionMusicCheck, about a second later.
  m->StartMissionMusic();
  EXPECT_FALSE(m->a->isPlaying());
  EXPECT_FALSE(m->IsInvoking("LevelMusicCheck"));
  EXPECT_TRUE(m->IsInvoking("MissionMusicCheck"));
  world.RunSeconds(1.1);
  EXPECT_EQ(m->a->clip, m->missionMusicClips[0]);
}

TEST_F(MusicPlayerTest, EmptyPlaylistStaysQuiet) {
  World world;
  MusicPlayer* m = NewPlayer(world, 0, 1.0);
  EXPECT_EQ(m->cml, -1);
  // Long enough for several checks, none of which may index into the empty list.
  world.RunSeconds(5.0);
  EXPECT_FALSE(m->a->isPlaying());
}

TEST_F(MusicPlayerTest, ArenaSetupPlaysTheSynthesisedTracks) {
  World world;
  // Here the clips are given by name in scene data, so this also covers turning those names into
  // audio.
  world.LoadSceneText(R"({"entities": [{"name": "Music", "components": [
      {"type": "AudioSource", "playOnAwake": false},
      {"type": "MusicPlayer", "levelMusicClips": ["music_1", "music_2", "music_3"]}]}]})");
  world.RunSeconds(1.1);
  auto* m = FindObjectOfType<MusicPlayer>();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->a->isPlaying());
  EXPECT_GE(m->a->clip->length(), 60.0f);
}

}  // namespace
}  // namespace gw::testing
