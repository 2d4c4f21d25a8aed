/*
 * Registers the components MusicPlayer and MenuAudio in a single call.
 */
#include "audio/AudioTypes.h"

#include "audio/MenuAudio.h"
#include "audio/MusicPlayer.h"

namespace gw {
void RegisterAudioTypes() { RegisterTypes<MusicPlayer, MenuAudio>(); }
}  // namespace gw
