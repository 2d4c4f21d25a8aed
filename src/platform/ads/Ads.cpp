/*
 * Passes the game's ad calls to whichever provider the ads system holds, and drives that provider
 * from the engine's frame and scene steps. Loading, showing and hiding do nothing once an ad is
 * destroyed.
 */
#include "platform/ads/Ads.h"

#include "platform/ads/AdProvider.h"

namespace gw::ads {

void AdObject::LoadAd(const AdRequest& request) {
  if (destroyed()) return;
  AdsSystem::Get().provider().Load(shared_from_this(), request);
}

void AdObject::Destroy() {
  if (destroyed()) return;
  AdsSystem::Get().provider().Destroy(*this);
  // Marked only after the provider has been told, which still sees the ad's last state.
  state_ = AdState::Destroyed;
}

std::shared_ptr<BannerView> BannerView::Create(std::string_view adUnitId, AdSize size, AdPosition position) {
  return AdsSystem::Get().banners().Make(adUnitId, size, position);
}

void BannerView::Show() {
  if (destroyed()) return;
  hidden_ = false;
  AdsSystem::Get().provider().BannerChanged(shared_from_this());
}

void BannerView::Hide() {
  if (destroyed()) return;
  hidden_ = true;
  AdsSystem::Get().provider().BannerChanged(shared_from_this());
}

void InterstitialAd::Show() {
  if (destroyed()) return;
  AdsSystem::Get().provider().Show(shared_from_this());
}

void RewardedAd::Show() {
  if (destroyed()) return;
  AdsSystem::Get().provider().Show(shared_from_this());
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  AdsSystem& sys = AdsSystem::Get();
  sys.provider().Initialize([&sys, cb = std::move(onComplete)](const InitializationStatus& st) {
    // Set before the callback runs, so that initialized() is already true inside it.
    sys.MarkInitialized();
    if (cb) cb(st);
  });
}

bool MobileAds::initialized() { return AdsSystem::Get().initialized(); }

// ---- the system ------------------------------------------------------------------------------

AdsSystem::AdsSystem() : provider_(std::make_unique<LocalAdProvider>()), banners_(std::make_shared<BannerStore>()) {
  // Not possible in the store's own constructor: making banners calls shared_from_this(), which
  // needs the shared_ptr to own the store already.
  banners_->Prime();
}
AdsSystem::~AdsSystem() = default;

AdsSystem& AdsSystem::Get() { return Engine::Get().GetSystem<AdsSystem>(); }

void AdsSystem::Install(std::unique_ptr<AdProvider> provider) {
  // Null is ignored, so there is always a provider to call.
  if (provider) provider_ = std::move(provider);
}

void AdsSystem::OnEndFrame() {
  provider_->Tick(Time::unscaledTime());
  // Read after Tick, so an ad closed in this tick releases the game in the same frame.
  Engine::Get().time().held = provider_->fullScreenShowing();
}
void AdsSystem::OnSceneUnloading() { provider_->OnSceneUnloading(); }
void AdsSystem::OnSceneLoaded() { provider_->OnSceneLoaded(); }

}  // namespace gw::ads
