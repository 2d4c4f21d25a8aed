#pragma once
// The mobile ads interface the game calls: SDK start-up, banner views, interstitials, rewarded
// ads, ad requests and their events. Whatever provider serves the ads (AdProvider.h), events are
// raised on the main thread from the frame's end step, never from inside the call that caused
// them, so a handler may call any of these operations.
//
// Ad objects are held by shared_ptr; destroying one (Destroy() or letting go of it) cancels its
// pending events and takes it off the screen.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw::ads {

struct AdError {
  int code = 0;
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};
struct InitializationStatus {
  bool ready = true;
};

// Callbacks subscribed in order and called in that order.
template <class... A>
class AdEvent {
 public:
  void operator+=(std::function<void(A...)> fn) {
    if (count_ < kInline)
      inline_[count_] = std::move(fn);
    else
      more_.push_back(std::move(fn));
    ++count_;
  }
  // The callbacks there were when raised, in order; one subscribed by a handler hears the next
  // raise. Nothing is copied: an ad's few handlers sit in place, where a later subscription
  // cannot move the one running. Clear() is not for handlers.
  void Raise(A... a) const {
    const std::size_t n = count_;
    for (std::size_t i = 0; i < n && i < kInline; ++i) inline_[i](a...);
    for (std::size_t i = kInline; i < n; ++i) {
      const std::function<void(A...)> f = more_[i - kInline];  // this list can move under it
      f(a...);
    }
  }
  void Clear() {
    for (auto& f : inline_) f = nullptr;
    more_.clear();
    count_ = 0;
  }
  std::size_t size() const { return count_; }

 private:
  // An ad's events have one subscriber each in the game: subscribing takes no list from the heap.
  static constexpr std::size_t kInline = 4;
  std::array<std::function<void(A...)>, kInline> inline_;
  std::vector<std::function<void(A...)>> more_;
  std::size_t count_ = 0;
};

struct AdRequest {
  std::vector<std::string> keywords;
};
class AdRequestBuilder {
 public:
  AdRequestBuilder& AddKeyword(std::string k) {
    req_.keywords.push_back(std::move(k));
    return *this;
  }
  AdRequest Build() const { return req_; }

 private:
  AdRequest req_;
};

enum class AdSize { Banner /* 320 x 50 */, LargeBanner /* 320 x 100 */ };
enum class AdPosition { Top, Bottom };
enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdState { Idle, Loading, Loaded, Failed, Showing, Closed, Destroyed };

// State shared by every kind of ad; the provider drives it.
class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  AdObject(AdKind kind, std::string adUnitId) : kind_(kind), adUnitId_(std::move(adUnitId)) {}
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdKind kind() const { return kind_; }
  const std::string& adUnitId() const { return adUnitId_; }
  AdState state() const { return state_; }
  bool IsLoaded() const { return state_ == AdState::Loaded; }
  bool destroyed() const { return state_ == AdState::Destroyed; }

  AdEvent<> OnAdLoaded;
  AdEvent<const AdError&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;

  void LoadAd(const AdRequest& request);
  void Destroy();

  // ---- used by providers ----
  void SetState(AdState s) { state_ = s; }

 private:
  friend class BannerStore;  // takes the id's characters back from a banner it lets go of
  AdKind kind_;
  std::string adUnitId_;
  AdState state_ = AdState::Idle;
};

// A strip at the top or bottom. It appears by itself once loaded, unless hidden.
class BannerView final : public AdObject {
 public:
  // A banner from the storage the ads keep (BannerStore): what the game makes on every pause.
  static std::shared_ptr<BannerView> Create(std::string_view adUnitId, AdSize size, AdPosition position);
  BannerView(std::string adUnitId, AdSize size, AdPosition position)
      : AdObject(AdKind::Banner, std::move(adUnitId)), size_(size), position_(position) {}
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  void Show();  // undoes Hide
  void Hide();  // off the screen; stays loaded
  bool hidden() const { return hidden_; }
  // On screen now: loaded and not hidden.
  bool visible() const { return IsLoaded() && !hidden_; }

  AdEvent<> OnAdLeavingApplication;

 private:
  AdSize size_;
  AdPosition position_;
  bool hidden_ = false;
};

// A full-screen ad shown on request; one show per load.
class InterstitialAd final : public AdObject {
 public:
  explicit InterstitialAd(std::string adUnitId) : AdObject(AdKind::Interstitial, std::move(adUnitId)) {}
  void Show();
  AdEvent<> OnAdLeavingApplication;
};

// A full-screen ad that grants a reward when watched to the end.
class RewardedAd final : public AdObject {
 public:
  explicit RewardedAd(std::string adUnitId) : AdObject(AdKind::Rewarded, std::move(adUnitId)) {}
  void Show();
  AdEvent<const AdError&> OnAdFailedToShow;
  AdEvent<const Reward&> OnUserEarnedReward;
};

class MobileAds {
 public:
  // Starts the provider; `onComplete` runs once it is ready (from a later frame).
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  static bool initialized();
};

}  // namespace gw::ads
