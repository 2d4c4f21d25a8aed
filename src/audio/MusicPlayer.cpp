#include "audio/MusicPlayer.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(MusicPlayer)

void MusicPlayer::Reflect(TypeBuilder<MusicPlayer>& t) {
  t.Fields<&MusicPlayer::levelMusicClips, &MusicPlayer::missionMusicClips, &MusicPlayer::a,
      &MusicPlayer::c, &MusicPlayer::cml, &MusicPlayer::cmm>()
      .Methods<&MusicPlayer::StartLevelMusic, &MusicPlayer::StartMissionMusic,
          &MusicPlayer::LevelMusicCheck, &MusicPlayer::MissionMusicCheck>();
}

void MusicPlayer::Start() {
  // 1. The source on our own entity.
  a = GetComponent<AudioSource>();
  if (!a) {
    Log::Error("MusicPlayer: no AudioSource on its entity", &entity());
    return;
  }
  // 2. The stored music setting, in tenths.
  a->volume = static_cast<float>(PlayerData::CMusic()) * 0.1f;
  // 3. Last indices of both playlists.
  cml = static_cast<int>(levelMusicClips.size()) - 1;
  cmm = static_cast<int>(missionMusicClips.size()) - 1;
  // 4.
  StartLevelMusic();
}

void MusicPlayer::StartLevelMusic() { StartPlaylist(cml, "LevelMusicCheck"); }

void MusicPlayer::StartMissionMusic() { StartPlaylist(cmm, "MissionMusicCheck"); }

void MusicPlayer::StartPlaylist(int last, const char* check) {
  // 1. This also ends the other playlist's checks.
  CancelInvoke();
  // 2.
  if (a) a->Stop();
  // 3. Any clip, equally likely; the first check moves on to the next one before playing.
  c = Random::Range(0, last + 1);
  // 4.
  InvokeRepeating(check, 1.0f, 2.0f);
}

void MusicPlayer::LevelMusicCheck() { Check(levelMusicClips, cml); }

void MusicPlayer::MissionMusicCheck() { Check(missionMusicClips, cmm); }

void MusicPlayer::Check(const std::vector<std::shared_ptr<AudioClip>>& clips, int last) {
  if (!a) return;
  // 1.
  if (a->isPlaying()) return;
  // An empty playlist has nothing to play (and nothing to index).
  if (last < 0 || static_cast<std::size_t>(last) >= clips.size()) return;
  // 2.
  c = c + 1;
  if (c > last) c = 0;
  // 3.
  a->clip = clips[static_cast<std::size_t>(c)];
  a->Play();
}

}  // namespace gw
