#include "platform/tween/TweenTypes.h"

namespace gw {

void RegisterPlatformTweenTypes() {}

}  // namespace gw
