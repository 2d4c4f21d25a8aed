/*
 * Reads the language from the global engine's options on each call.
 */
#include "platform/device/Device.h"

#include "platform/core/Engine.h"

namespace gw {

SystemLanguage Device::language() { return Engine::Get().options().language; }

}  // namespace gw
