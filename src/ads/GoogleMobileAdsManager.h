#pragma once
// Owns the ad objects (one banner view, one interstitial, one rewarded ad), lives on its own
// entity across scene loads, and reacts to the ads' events. Its handlers only read bannerHide
// and call the ads interface, so it does not matter from where the provider raises them.
#include <memory>
#include <string>

#include "platform/ads/Ads.h"
#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

class GoogleMobileAdsManager : public Component {
  GW_COMPONENT(GoogleMobileAdsManager, Component)

  static Static<Ref<GoogleMobileAdsManager>> googleMobileAdsManager;  // made by Init
  static Static<bool> isInit;
  std::shared_ptr<ads::BannerView> bannerView;
  std::shared_ptr<ads::InterstitialAd> interstitial;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  // Ad units; a scene's "adUnits" settings block may set them.
  static Static<std::string> bannerId;
  static Static<std::string> intId;
  static Static<std::string> rewId;  // none configured
  static Static<bool> bannerHide;    // the game asked to hide the banner since the last ShowBanner

  static void Init();
  static void LoadAd();
  static void ShowAd();
  static void ShowBanner();
  static void HideBanner();
  static void LoadRewarded();
  static void ShowRewarded();

  void RequestBanner();
  void RequestInterstitial();
  void CreateAndLoadRewardedAd();
  ads::AdRequest CreateAdRequest();

  // Banner events.
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const ads::AdError& error);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleAdLeftApplication();
  // Interstitial events.
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const ads::AdError& error);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleInterstitialLeftApplication();
  // Rewarded events.
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const ads::AdError& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const ads::AdError& error);
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward(const ads::Reward& reward);

  static void Reflect(TypeBuilder<GoogleMobileAdsManager>& t);
};

// Ad unit identifiers of the house-ads provider, used unless the scene sets others.
inline constexpr const char* kDefaultBannerId = "house-banner-top";
inline constexpr const char* kDefaultInterstitialId = "house-interstitial";

}  // namespace gw
