#pragma once
// The level's music: a playlist that starts at a random clip and then plays in order, wrapping
// around, looking every 2 s whether the current clip has ended. A second playlist serves missions.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace gw {

class MusicPlayer : public Component {
  GW_COMPONENT(MusicPlayer, Component)

  std::vector<std::shared_ptr<AudioClip>> levelMusicClips;    // set in the scene
  std::vector<std::shared_ptr<AudioClip>> missionMusicClips;  // set in the scene
  Ref<AudioSource> a;  // taken from its own entity before the first frame
  int c = 0;           // index of the current clip in the active playlist
  int cml = 0;         // last index of levelMusicClips
  int cmm = 0;         // last index of missionMusicClips

  void Start() override;
  void StartLevelMusic();
  void StartMissionMusic();
  void LevelMusicCheck();
  void MissionMusicCheck();

  static void Reflect(TypeBuilder<MusicPlayer>& t);

 private:
  void StartPlaylist(int last, const char* check);
  void Check(const std::vector<std::shared_ptr<AudioClip>>& clips, int last);
};

}  // namespace gw
