#include <algorithm>

#include "platform/ads/AdProvider.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace gw::ads {

namespace {
// House ads sit above every game canvas.
constexpr int kHouseAdSortingOrder = 30000;

Vec2 BannerPixels(AdSize size) { return size == AdSize::LargeBanner ? Vec2(320, 100) : Vec2(320, 50); }

Entity* MakeWidget(Scene& scene, const char* name, Transform* parent, Color color) {
  Entity* e = scene.CreateEntity(name, parent);
  e->AddComponent<RectTransform>();
  e->AddComponent<Image>()->color = color;
  return e;
}

Text* AddLabel(Scene& scene, Entity& parent, const std::string& text, int size) {
  Entity* e = scene.CreateEntity(parent.name + "Text", &parent.transform());
  e->AddComponent<RectTransform>()->Stretch();
  Text* t = e->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  return t;
}

// Adds `ad` to the banners that compete for the screen, once.
void Track(std::vector<std::weak_ptr<AdObject>>& banners, const std::shared_ptr<AdObject>& ad) {
  if (std::none_of(banners.begin(), banners.end(), [&](auto& w) { return w.lock() == ad; })) banners.push_back(ad);
}
}  // namespace

LocalAdProvider::LocalAdProvider(LocalAdSettings settings) : settings_(std::move(settings)) {
  // Sized for a pause's banner and a session's interstitial, so that neither takes the heap.
  pending_.reserve(8);
  events_.reserve(16);
  raising_.reserve(16);
  banners_.reserve(8);
  widgets_.reserve(256);
  offsets_.reserve(257);
}

void LocalAdProvider::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  if (initStarted_ && !initDone_) {
    // Already started and finished: a later caller still hears back, from a later frame.
    events_.push_back({{}, false, {}, [cb = std::move(onComplete)] {
                         if (cb) cb(InitializationStatus{});
                       }});
    return;
  }
  if (initStarted_) {
    auto first = std::move(initDone_);
    initDone_ = [first = std::move(first), cb = std::move(onComplete)](const InitializationStatus& s) {
      if (first) first(s);
      if (cb) cb(s);
    };
    return;
  }
  initStarted_ = true;
  initDue_ = Time::unscaledTime() + settings_.initDelay;
  initDone_ = onComplete ? std::move(onComplete) : [](const InitializationStatus&) {};
}

void LocalAdProvider::Post(const std::shared_ptr<AdObject>& ad, std::function<void(AdObject&)> raise) {
  events_.push_back({ad, true, std::move(raise), {}});
}

void LocalAdProvider::Load(const std::shared_ptr<AdObject>& ad, const AdRequest&) {
  ++loads_[static_cast<int>(ad->kind())];
  ad->SetState(AdState::Loading);
  const bool fail = settings_.failLoads || ad->adUnitId().empty();
  pending_.push_back({ad, Time::unscaledTime() + settings_.loadDelay, fail});
  RefreshWidgets();  // a reloading banner leaves the screen until it has loaded again
}

void LocalAdProvider::Show(const std::shared_ptr<AdObject>& ad) {
  const bool busy = !fullScreen_.expired() && fullScreen_.lock()->state() == AdState::Showing;
  if (!ad->IsLoaded() || busy) {
    if (ad->kind() == AdKind::Rewarded)
      Post(ad, [](AdObject& a) {
        static_cast<RewardedAd&>(a).OnAdFailedToShow.Raise(AdError{kErrorNotReady, "ad not ready"});
      });
    return;
  }
  ad->SetState(AdState::Showing);
  fullScreen_ = ad;
  fullScreenSince_ = Time::unscaledTime();
  closeRequested_ = false;
  Post(ad, [](AdObject& a) { a.OnAdOpening.Raise(); });
  RefreshWidgets();
}

void LocalAdProvider::BannerChanged(const std::shared_ptr<AdObject>& ad) {
  Track(banners_, ad);
  RefreshWidgets();
}

void LocalAdProvider::Destroy(AdObject& ad) {
  ad.SetState(AdState::Destroyed);
  std::erase_if(pending_, [&](const Pending& p) { return p.ad.expired() || p.ad.lock().get() == &ad; });
  std::erase_if(banners_, [&](auto& w) { return w.expired() || w.lock().get() == &ad; });
  if (fullScreen_.lock().get() == &ad) fullScreen_.reset();
  RefreshWidgets();
}

void LocalAdProvider::CloseFullScreen() { closeRequested_ = true; }

void LocalAdProvider::OnSceneLoaded() {
  if (initStarted_) EnsureCanvas();
}

int LocalAdProvider::loadCount(AdKind kind) const { return loads_[static_cast<int>(kind)]; }

void LocalAdProvider::Tick(double now) {
  now_ = now;
  if (initStarted_ && initDone_ && now >= initDue_) {
    auto cb = std::move(initDone_);
    initDone_ = nullptr;
    events_.push_back({{}, false, {}, [cb = std::move(cb)] { cb(InitializationStatus{}); }});
  }
  // Loads that are due, in the order they were asked for.
  for (std::size_t i = 0; i < pending_.size();) {
    if (pending_[i].due > now) {
      ++i;
      continue;
    }
    Pending p = pending_[i];
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    auto ad = p.ad.lock();
    if (!ad || ad->state() != AdState::Loading) continue;
    if (p.fail) {
      ad->SetState(AdState::Failed);
      AdError err = ad->adUnitId().empty() ? AdError{kErrorInvalidRequest, "empty ad unit id"}
                                           : AdError{kErrorNoFill, "no fill"};
      Post(ad, [err](AdObject& a) { a.OnAdFailedToLoad.Raise(err); });
    } else {
      ad->SetState(AdState::Loaded);
      if (ad->kind() == AdKind::Banner) Track(banners_, ad);
      Post(ad, [](AdObject& a) { a.OnAdLoaded.Raise(); });
    }
  }
  // The full-screen ad closes by its button or after its time.
  if (auto fs = fullScreen_.lock(); fs && fs->state() == AdState::Showing) {
    const bool timedOut = settings_.interstitialAutoClose > 0 && now - fullScreenSince_ >= settings_.interstitialAutoClose;
    if (closeRequested_ || timedOut) {
      closeRequested_ = false;
      fs->SetState(AdState::Closed);
      fullScreen_.reset();
      if (fs->kind() == AdKind::Rewarded)
        Post(fs, [](AdObject& a) { static_cast<RewardedAd&>(a).OnUserEarnedReward.Raise(Reward{"coins", 1}); });
      Post(fs, [](AdObject& a) { a.OnAdClosed.Raise(); });
    }
  }
  RefreshWidgets();
  // Raise what this frame produced; events posted by the handlers wait for the next frame.
  raising_.swap(events_);
  for (auto& q : raising_) {
    if (!q.forAd) {
      if (q.plain) q.plain();
      continue;
    }
    auto ad = q.ad.lock();
    if (!ad || ad->destroyed()) continue;  // let go of or destroyed: its events die with it
    q.raise(*ad);
  }
  raising_.clear();
}

bool LocalAdProvider::fullScreenShowing() const {
  auto fs = fullScreen_.lock();
  return fs && fs->state() == AdState::Showing;
}

bool LocalAdProvider::bannerOnScreen() const { return banner_ && banner_->activeSelf() && canvas_; }
bool LocalAdProvider::fullScreenOnScreen() const { return fullScreenPanel_ && fullScreenPanel_->activeSelf(); }
Entity* LocalAdProvider::closeButton() const { return fullScreenOnScreen() ? close_.get() : nullptr; }

void LocalAdProvider::EnsureCanvas() {
  if (canvas_) return;
  Scene& scene = Engine::Get().scene();
  Entity* root = scene.CreateEntity("HouseAds");
  root->AddComponent<RectTransform>()->Stretch();
  root->AddComponent<Canvas>()->sortingOrder = kHouseAdSortingOrder;
  scene.DontDestroyOnLoad(root);
  canvas_ = root;

  Entity* banner = MakeWidget(scene, "HouseAdBanner", &root->transform(), Color(0.1f, 0.3f, 0.8f, 1));
  AddLabel(scene, *banner, settings_.bannerText, 18);
  banner->SetActive(false);
  banner_ = banner;

  Entity* full = MakeWidget(scene, "HouseAdFullScreen", &root->transform(), Color(0.05f, 0.05f, 0.1f, 0.95f));
  full->GetComponent<RectTransform>()->Stretch();
  AddLabel(scene, *full, settings_.interstitialText, 64);
  Entity* close = MakeWidget(scene, "HouseAdClose", &full->transform(), Color(0.8f, 0.8f, 0.8f, 1));
  auto* crt = close->GetComponent<RectTransform>();
  crt->anchorMin = crt->anchorMax = crt->pivot = Vec2(1, 1);
  crt->anchoredPosition = Vec2(-16, -16);
  crt->sizeDelta = Vec2(72, 72);
  AddLabel(scene, *close, "X", 40)->color = Color(0, 0, 0, 1);
  close->AddComponent<Button>()->onClick.AddListener([this] { CloseFullScreen(); });
  full->SetActive(false);
  fullScreenPanel_ = full;
  close_ = close;
}

// How far from an edge of the screen (the top or the bottom) the banner goes so that it covers
// none of the game's widgets (buttons and text): the nearest free place in its column, in
// pixels; nothing when the column has none from that edge.
std::optional<float> LocalAdProvider::FreeBandOffset(bool top, Vec2 size) {
  EventSystem& events = EventSystem::Get();
  const Vec2 screen = events.screenSize();
  const float x0 = (screen.x - size.x) * 0.5f, x1 = x0 + size.x;
  constexpr float kMargin = 8;
  events.CollectDrawList(widgets_);
  // Only widgets in the banner's column matter; their far edges, measured from the banner's
  // screen edge, are where a free band may start.
  std::erase_if(widgets_, [&](Graphic* g) {
    RectTransform* rt = g->rectTransform();
    if (!rt || rt->canvas() == canvas_->GetComponent<Canvas>()) return true;
    auto* text = dynamic_cast<Text*>(g);
    if (!(text ? !text->text.empty() : g->GetComponent<Button>() != nullptr)) return true;
    ScreenRect r = rt->screenRect();
    return r.max().x <= x0 || r.min.x >= x1;
  });
  auto from = [&](const ScreenRect& r) {  // the rect's near and far distance from the edge
    return top ? Vec2(screen.y - r.max().y, screen.y - r.min.y) : Vec2(r.min.y, r.max().y);
  };
  offsets_.clear();
  offsets_.push_back(0);
  for (Graphic* g : widgets_) offsets_.push_back(from(g->rectTransform()->screenRect()).y + kMargin);
  std::sort(offsets_.begin(), offsets_.end());
  for (float o : offsets_) {
    if (o + size.y > screen.y) break;
    bool free = std::none_of(widgets_.begin(), widgets_.end(), [&](Graphic* g) {
      Vec2 span = from(g->rectTransform()->screenRect());
      return span.x < o + size.y && span.y > o;
    });
    if (free) return o;
  }
  return std::nullopt;
}

void LocalAdProvider::RefreshWidgets() {
  // The newest banner that is loaded and not hidden is the one on screen.
  std::shared_ptr<BannerView> shown;
  std::erase_if(banners_, [](auto& w) { return w.expired(); });
  for (auto& w : banners_)
    if (auto b = std::static_pointer_cast<BannerView>(w.lock()); b && b->visible()) shown = b;
  auto fs = fullScreen_.lock();
  const bool full = fs && fs->state() == AdState::Showing;
  if (!shown && !full && !canvas_) return;  // nothing to show yet: make no widgets
  EnsureCanvas();
  if (Entity* b = banner_.get()) {
    if (shown) {
      auto* rt = b->GetComponent<RectTransform>();
      bool top = shown->position() == AdPosition::Top;
      rt->sizeDelta = BannerPixels(shown->size());
      const float scale = canvas_->GetComponent<Canvas>()->scaleFactor();
      // The edge the banner asked for, else the other one, else its own edge over whatever is
      // there (a banner that was asked for still shows).
      std::optional<float> offset = FreeBandOffset(top, rt->sizeDelta * scale);
      if (!offset)
        if ((offset = FreeBandOffset(!top, rt->sizeDelta * scale))) top = !top;
      rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0.5f, top ? 1.0f : 0.0f);
      const float o = offset.value_or(0) / scale;
      rt->anchoredPosition = Vec2(0, top ? -o : o);
    }
    if (b->activeSelf() != static_cast<bool>(shown)) b->SetActive(static_cast<bool>(shown));
  }
  if (Entity* f = fullScreenPanel_.get(); f && f->activeSelf() != full) f->SetActive(full);
}

}  // namespace gw::ads
