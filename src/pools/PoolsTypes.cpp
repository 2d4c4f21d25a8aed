#include "pools/PoolsTypes.h"

namespace gw {
void RegisterPoolsTypes() {}
}  // namespace gw
