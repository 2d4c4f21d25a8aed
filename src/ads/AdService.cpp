/*
 * Forwards ad calls without state of its own; until InitAd runs, the others log an error and show
 * nothing.
 */
#include "ads/AdService.h"

#include "ads/GoogleMobileAdsManager.h"

namespace gw {

void AdService::InitAd() { GoogleMobileAdsManager::Init(); }
void AdService::ShowAd() { GoogleMobileAdsManager::ShowAd(); }
void AdService::ShowBanner() { GoogleMobileAdsManager::ShowBanner(); }
void AdService::HideBanner() { GoogleMobileAdsManager::HideBanner(); }

}  // namespace gw
