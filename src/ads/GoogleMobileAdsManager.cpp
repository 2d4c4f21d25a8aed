#include "ads/GoogleMobileAdsManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"

namespace gw {

GW_REGISTER(GoogleMobileAdsManager)

Static<Ref<GoogleMobileAdsManager>> GoogleMobileAdsManager::googleMobileAdsManager{nullptr};
Static<bool> GoogleMobileAdsManager::isInit{false};
Static<std::string> GoogleMobileAdsManager::bannerId{kDefaultBannerId};
Static<std::string> GoogleMobileAdsManager::intId{kDefaultInterstitialId};
Static<std::string> GoogleMobileAdsManager::rewId{std::string()};
Static<bool> GoogleMobileAdsManager::bannerHide{false};

void GoogleMobileAdsManager::Reflect(TypeBuilder<GoogleMobileAdsManager>& t) {
  t.Methods<&GoogleMobileAdsManager::RequestBanner, &GoogleMobileAdsManager::RequestInterstitial,
      &GoogleMobileAdsManager::CreateAndLoadRewardedAd>();
}

namespace {
// The static operations act on the one manager; before Init there is none, and a call then does
// nothing but say so.
GoogleMobileAdsManager* Manager(const char* op) {
  GoogleMobileAdsManager* m = GoogleMobileAdsManager::googleMobileAdsManager.get();
  if (!m) Log::Error(std::string("GoogleMobileAdsManager.") + op + " before Init");
  return m;
}
}  // namespace

void GoogleMobileAdsManager::Init() {
  if (isInit) return;
  Entity* e = Engine::Get().scene().CreateEntity("GoogleMobileAdsManager");
  googleMobileAdsManager = e->AddComponent<GoogleMobileAdsManager>();
  DontDestroyOnLoad(e);
  // The first interstitial is asked for once the ads are ready.
  ads::MobileAds::Initialize([](const ads::InitializationStatus&) { LoadAd(); });
  isInit = true;
}

// ---- interstitial ----------------------------------------------------------------------------

void GoogleMobileAdsManager::LoadAd() {
  if (GoogleMobileAdsManager* m = Manager("LoadAd")) m->RequestInterstitial();
}

// The handlers hold this manager by plain pointer: the ad objects belong to it alone, and an ad's
// events die with the ad, so no handler can run after the manager is gone. A handle in each of
// them took the heap five times for every banner, in the middle of a pause.
void GoogleMobileAdsManager::RequestInterstitial() {
  if (interstitial) interstitial->Destroy();
  interstitial = std::make_shared<ads::InterstitialAd>(intId);
  GoogleMobileAdsManager* self = this;
  interstitial->OnAdLoaded += [self] { self->HandleInterstitialLoaded(); };
  interstitial->OnAdFailedToLoad += [self](const ads::AdError& e) { self->HandleInterstitialFailedToLoad(e); };
  interstitial->OnAdOpening += [self] { self->HandleInterstitialOpened(); };
  interstitial->OnAdClosed += [self] { self->HandleInterstitialClosed(); };
  interstitial->OnAdLeavingApplication += [self] { self->HandleInterstitialLeftApplication(); };
  interstitial->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsManager::ShowAd() {
  GoogleMobileAdsManager* m = Manager("ShowAd");
  if (!m) return;
  if (m->interstitial && m->interstitial->IsLoaded())
    m->interstitial->Show();
  else
    LoadAd();  // nothing to show now; the fresh one replaces the unloaded one
}

// ---- banner ----------------------------------------------------------------------------------

void GoogleMobileAdsManager::ShowBanner() {
  bannerHide = false;
  if (GoogleMobileAdsManager* m = Manager("ShowBanner")) m->RequestBanner();
}

void GoogleMobileAdsManager::RequestBanner() {
  if (bannerView) bannerView->Destroy();
  // From the ads' own storage: a banner a pause, with nothing taken from the heap in play.
  const std::string& id = bannerId;
  bannerView = ads::BannerView::Create(id, ads::AdSize::Banner, ads::AdPosition::Top);
  GoogleMobileAdsManager* self = this;
  bannerView->OnAdLoaded += [self] { self->HandleAdLoaded(); };
  bannerView->OnAdFailedToLoad += [self](const ads::AdError& e) { self->HandleAdFailedToLoad(e); };
  bannerView->OnAdOpening += [self] { self->HandleAdOpened(); };
  bannerView->OnAdClosed += [self] { self->HandleAdClosed(); };
  bannerView->OnAdLeavingApplication += [self] { self->HandleAdLeftApplication(); };
  bannerView->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsManager::HideBanner() {
  bannerHide = true;
  GoogleMobileAdsManager* m = Manager("HideBanner");
  if (!m || !m->bannerView) return;
  m->bannerView->Destroy();
  m->bannerView.reset();
}

// ---- rewarded --------------------------------------------------------------------------------

void GoogleMobileAdsManager::LoadRewarded() {
  if (GoogleMobileAdsManager* m = Manager("LoadRewarded")) m->CreateAndLoadRewardedAd();
}

void GoogleMobileAdsManager::CreateAndLoadRewardedAd() {
  // The previous rewarded ad is simply replaced.
  rewardedAd = std::make_shared<ads::RewardedAd>(rewId);
  GoogleMobileAdsManager* self = this;
  rewardedAd->OnAdLoaded += [self] { self->HandleRewardedAdLoaded(); };
  rewardedAd->OnAdFailedToLoad += [self](const ads::AdError& e) { self->HandleRewardedAdFailedToLoad(e); };
  rewardedAd->OnAdOpening += [self] { self->HandleRewardedAdOpening(); };
  rewardedAd->OnAdFailedToShow += [self](const ads::AdError& e) { self->HandleRewardedAdFailedToShow(e); };
  rewardedAd->OnUserEarnedReward += [self](const ads::Reward& r) { self->HandleUserEarnedReward(r); };
  rewardedAd->OnAdClosed += [self] { self->HandleRewardedAdClosed(); };
  rewardedAd->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsManager::ShowRewarded() {
  GoogleMobileAdsManager* m = Manager("ShowRewarded");
  if (!m) return;
  if (m->rewardedAd && m->rewardedAd->IsLoaded())
    m->rewardedAd->Show();
  else
    LoadRewarded();
}

ads::AdRequest GoogleMobileAdsManager::CreateAdRequest() { return ads::AdRequestBuilder().Build(); }

// ---- events ----------------------------------------------------------------------------------

// A banner whose load finishes after the game hid it must not stay on screen.
void GoogleMobileAdsManager::HandleAdLoaded() {
  if (bannerHide && bannerView) bannerView->Hide();
}
void GoogleMobileAdsManager::HandleAdFailedToLoad(const ads::AdError&) {}
void GoogleMobileAdsManager::HandleAdOpened() {
  if (bannerHide && bannerView) bannerView->Hide();
}
void GoogleMobileAdsManager::HandleAdClosed() {}
void GoogleMobileAdsManager::HandleAdLeftApplication() {}

void GoogleMobileAdsManager::HandleInterstitialLoaded() {}
void GoogleMobileAdsManager::HandleInterstitialFailedToLoad(const ads::AdError&) {}  // retried at the next ShowAd
void GoogleMobileAdsManager::HandleInterstitialOpened() {}
void GoogleMobileAdsManager::HandleInterstitialClosed() { LoadAd(); }
void GoogleMobileAdsManager::HandleInterstitialLeftApplication() {}

void GoogleMobileAdsManager::HandleRewardedAdLoaded() {}
void GoogleMobileAdsManager::HandleRewardedAdFailedToLoad(const ads::AdError&) {}
void GoogleMobileAdsManager::HandleRewardedAdOpening() {}
void GoogleMobileAdsManager::HandleRewardedAdFailedToShow(const ads::AdError&) {}
void GoogleMobileAdsManager::HandleRewardedAdClosed() {}
void GoogleMobileAdsManager::HandleUserEarnedReward(const ads::Reward&) {}  // no reward is granted

}  // namespace gw
