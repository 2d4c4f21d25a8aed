#pragma once
// Who serves the ads. The shipped provider is LocalAdProvider: house ads drawn by our own UI on a
// canvas above everything, with a configurable load delay and forced failures, and no network.
// Time in the provider is unscaled (real) time: ads load and close while the game is paused.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/ads/BannerStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace gw {
class Entity;
class Graphic;
}

namespace gw::ads {

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
  virtual void Load(const std::shared_ptr<AdObject>& ad, const AdRequest& request) = 0;
  virtual void Show(const std::shared_ptr<AdObject>& ad) = 0;  // interstitial, rewarded
  virtual void BannerChanged(const std::shared_ptr<AdObject>& ad) = 0;  // shown or hidden
  virtual void Destroy(AdObject& ad) = 0;  // Destroy(); an ad simply let go of just vanishes
  // Once a frame (the frame's end step): finish loads, raise events, close timed-out ads.
  virtual void Tick(double unscaledTime) = 0;
  // A full-screen ad (interstitial or rewarded) covers the game now.
  virtual bool fullScreenShowing() const = 0;
  virtual void OnSceneUnloading() {}
  virtual void OnSceneLoaded() {}
};

struct LocalAdSettings {
  double loadDelay = 0.5;          // seconds from LoadAd to loaded (or failed)
  double initDelay = 0.0;          // seconds from Initialize to its completion callback
  bool failLoads = false;          // every load fails (no fill)
  double interstitialAutoClose = 5.0;  // seconds a shown full-screen ad stays; <= 0: until its close button
  std::string bannerText = "Gunwheel - play the full arena!";
  std::string interstitialText = "Gunwheel";
};

// Error codes of the local provider.
inline constexpr int kErrorNoFill = 3;
inline constexpr int kErrorInvalidRequest = 1;  // empty ad unit identifier
inline constexpr int kErrorNotReady = 4;        // show before loaded

class LocalAdProvider final : public AdProvider {
 public:
  explicit LocalAdProvider(LocalAdSettings settings = {});
  LocalAdSettings& settings() { return settings_; }

  void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
  void Load(const std::shared_ptr<AdObject>& ad, const AdRequest& request) override;
  void Show(const std::shared_ptr<AdObject>& ad) override;
  void BannerChanged(const std::shared_ptr<AdObject>& ad) override;
  void Destroy(AdObject& ad) override;
  void Tick(double unscaledTime) override;
  bool fullScreenShowing() const override;
  // Once the ads have been started, the house-ad canvas is made with the scene rather than on
  // the first ad shown: making it takes about a hundred allocations, in the middle of play.
  void OnSceneLoaded() override;

  // What the house-ad canvas shows now (for tests and the autopilot).
  bool bannerOnScreen() const;
  bool fullScreenOnScreen() const;
  // The close button of the full-screen ad, or null when none is shown.
  Entity* closeButton() const;
  // Closes the full-screen ad as its close button does.
  void CloseFullScreen();
  // Number of loads asked for, by kind (tests).
  int loadCount(AdKind kind) const;

 private:
  struct Pending {
    std::weak_ptr<AdObject> ad;
    double due;
    bool fail;
  };
  struct Queued {
    std::weak_ptr<AdObject> ad;
    bool forAd;  // false: not tied to an ad (the start-up callback)
    std::function<void(AdObject&)> raise;
    std::function<void()> plain;
  };
  void Post(const std::shared_ptr<AdObject>& ad, std::function<void(AdObject&)> raise);
  void EnsureCanvas();
  void RefreshWidgets();
  std::optional<float> FreeBandOffset(bool top, Vec2 bannerPixels);

  LocalAdSettings settings_;
  double now_ = 0;
  bool initStarted_ = false;
  double initDue_ = 0;
  std::function<void(const InitializationStatus&)> initDone_;
  std::vector<Pending> pending_;
  std::vector<Queued> events_;
  std::vector<Queued> raising_;  // this frame's events while their handlers run
  std::vector<std::weak_ptr<AdObject>> banners_;
  std::weak_ptr<AdObject> fullScreen_;
  double fullScreenSince_ = 0;
  bool closeRequested_ = false;
  int loads_[3] = {0, 0, 0};
  Ref<Entity> canvas_, banner_, fullScreenPanel_, close_;
  // The game's widgets and the banner places tried, each frame a banner shows (kept, so that
  // laying the banner out takes nothing from the heap).
  std::vector<Graphic*> widgets_;
  std::vector<float> offsets_;
};

// The engine-owned ads state: the provider (local unless another is installed). While a
// full-screen ad is up it holds the game's time and sound (TimeState::held), from the frame after
// the ad opens to the frame it closes, as a phone's system does behind such an ad.
class AdsSystem final : public EngineSystem {
 public:
  AdsSystem();
  ~AdsSystem() override;
  static AdsSystem& Get();

  AdProvider& provider() { return *provider_; }
  // The local provider, or null when another provider is installed.
  LocalAdProvider* local() { return dynamic_cast<LocalAdProvider*>(provider_.get()); }
  void Install(std::unique_ptr<AdProvider> provider);
  bool initialized() const { return initialized_; }
  void MarkInitialized() { initialized_ = true; }
  BannerStore& banners() { return *banners_; }

  void OnEndFrame() override;
  void OnSceneUnloading() override;
  void OnSceneLoaded() override;

 private:
  std::unique_ptr<AdProvider> provider_;
  // Shared with the banners it made, which may outlive the system at shutdown.
  std::shared_ptr<BannerStore> banners_;
  bool initialized_ = false;
};

}  // namespace gw::ads
