#pragma once

namespace gw {
// Registers the "ads" scene settings block: the local provider's settings
// { "loadDelay": s, "initDelay": s, "failLoads": bool, "interstitialAutoClose": s }.
void RegisterPlatformAdsTypes();
}  // namespace gw
