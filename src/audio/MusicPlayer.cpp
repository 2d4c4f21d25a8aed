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
  a = GetComponent<AudioSource>();
  if (!a) {
    Log::Error("MusicPlayer: no AudioSource on its entity", &entity());
    return;
  }
  // The stored music setting runs 0 to 10.
  a->volume = static_cast<float>(PlayerData::CMusic()) * 0.1f;
  // Last indices of both playlists: -1 for an empty one, which the checks then leave alone.
  cml = static_cast<int>(levelMusicClips.size()) - 1;
  cmm = static_cast<int>(missionMusicClips.size()) - 1;
  StartLevelMusic();
}

void MusicPlayer::StartLevelMusic() { StartPlaylist(cml, "LevelMusicCheck"); }

void MusicPlayer::StartMissionMusic() { StartPlaylist(cmm, "MissionMusicCheck"); }

void MusicPlayer::StartPlaylist(int last, const char* check) {
  // Cancelling every deferred call of ours also ends the other playlist's checks.
  CancelInvoke();
  if (a) a->Stop();
  // Any clip, equally likely. The first check moves on to the next one before playing, so the
  // first clip heard is the one after this pick: still any clip, equally likely.
  c = Random::Range(0, last + 1);
  // A look every 2 s is soon enough to notice that a clip ended.
  InvokeRepeating(check, 1.0f, 2.0f);
}

void MusicPlayer::LevelMusicCheck() { Check(levelMusicClips, cml); }

void MusicPlayer::MissionMusicCheck() { Check(missionMusicClips, cmm); }

void MusicPlayer::Check(const std::vector<std::shared_ptr<AudioClip>>& clips, int last) {
  if (!a) return;
  if (a->isPlaying()) return;
  // An empty playlist has nothing to play (and nothing to index).
  if (last < 0 || static_cast<std::size_t>(last) >= clips.size()) return;
  // The playlist plays in order and wraps round; one clip simply repeats.
  c = c + 1;
  if (c > last) c = 0;
  a->clip = clips[static_cast<std::size_t>(c)];
  a->Play();
}

}  // namespace gw
