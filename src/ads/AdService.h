#pragma once
// The game's way to the ads: each operation forwards to the ads manager.
namespace gw {

class AdService {
 public:
  static void InitAd();      // starts the ads manager once per process
  static void ShowAd();      // an interstitial, if one has loaded
  static void ShowBanner();  // a fresh banner
  static void HideBanner();
};

}  // namespace gw
