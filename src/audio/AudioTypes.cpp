#include "audio/AudioTypes.h"

#include "audio/MusicPlayer.h"

namespace gw {
void RegisterAudioTypes() { RegisterTypes<MusicPlayer>(); }
}  // namespace gw
