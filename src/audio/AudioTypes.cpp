// Registers this folder's component types with the engine's type registry.
#include "audio/MusicPlayer.h"

namespace gw {
void RegisterAudioTypes() { RegisterTypes<MusicPlayer>(); }
}  // namespace gw
