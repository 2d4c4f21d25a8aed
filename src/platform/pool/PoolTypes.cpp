#include "platform/pool/PoolTypes.h"

namespace gw {

void RegisterPlatformPoolTypes() {}

}  // namespace gw
