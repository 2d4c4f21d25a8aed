/*
 * Registers a marker component: its reflection lists no fields or methods.
 */
#include "platform/audio/AudioListener.h"

namespace gw {

GW_REGISTER(AudioListener)

void AudioListener::Reflect(TypeBuilder<AudioListener>&) {}

}  // namespace gw
