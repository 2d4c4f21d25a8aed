#pragma once

namespace gw {
// The tween module has no component types; kept for symmetry with the other modules.
void RegisterPlatformTweenTypes();
}  // namespace gw
