#pragma once

namespace gw {
// Registers AudioSource and AudioListener with the type registry and the AudioClip loader
// (clips by name from <build assets>/audio/<name>.ogg, streamed, or <name>.wav).
void RegisterPlatformAudioTypes();
}  // namespace gw
