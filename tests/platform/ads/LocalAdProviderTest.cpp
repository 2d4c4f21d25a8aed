#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/AdProvider.h"
#include "platform/ads/Ads.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/Entity.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ads/PlatformAdsTypes.h"
#include "platform/ui/UiTypes.h"
#include "support/World.h"

namespace gw::testing {
namespace {

using namespace gw::ads;

class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformUiTypes();
    local().settings().loadDelay = 0.5;
    local().settings().interstitialAutoClose = 0;  // closes by its button only
  }
  LocalAdProvider& local() { return *world.engine().GetSystem<AdsSystem>().local(); }
  // Subscribes a recorder to every event of an ad.
  template <class Ad>
  void Record(Ad& ad, const std::string& prefix) {
    ad.OnAdLoaded += [this, prefix] { log.push_back(prefix + " loaded"); };
    ad.OnAdFailedToLoad += [this, prefix](const AdError& e) { log.push_back(prefix + " failed " + std::to_string(e.code)); };
    ad.OnAdOpening += [this, prefix] { log.push_back(prefix + " opening"); };
    ad.OnAdClosed += [this, prefix] { log.push_back(prefix + " closed"); };
  }
  World world;
  std::vector<std::string> log;
};

TEST_F(AdsTest, InitializeCompletesOnALaterFrameAndOnlyOnce) {
  int done = 0;
  MobileAds::Initialize([&](const InitializationStatus& s) {
    EXPECT_TRUE(s.ready);
    ++done;
  });
  EXPECT_EQ(done, 0);  // never from inside the call
  world.Step();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(MobileAds::initialized());
  world.Step(10);
  EXPECT_EQ(done, 1);
}

TEST_F(AdsTest, InterstitialLoadsAfterItsDelayShowsOnceAndClosesByItsButton) {
  auto ad = std::make_shared<InterstitialAd>("house-interstitial");
  Record(*ad, "int");
  ad->Show();  // not loaded: nothing happens
  ad->LoadAd(AdRequestBuilder().Build());
  world.RunSeconds(0.4);
  EXPECT_FALSE(ad->IsLoaded());
  world.RunSeconds(0.2);
  EXPECT_TRUE(ad->IsLoaded());
  ad->Show();
  world.Step();
  EXPECT_TRUE(local().fullScreenOnScreen());
  EXPECT_FALSE(ad->IsLoaded());  // one show per load

  // The close button is a real widget above the game, pressed through the event system.
  Entity* close = local().closeButton();
  ASSERT_NE(close, nullptr);
  EventSystem::Get().Tap(close->GetComponent<RectTransform>()->screenRect().center());
  world.Step(2);
  EXPECT_FALSE(local().fullScreenOnScreen());
  EXPECT_EQ(log, (std::vector<std::string>{"int loaded", "int opening", "int closed"}));
}

TEST_F(AdsTest, FullScreenAdClosesByItselfWhenSoConfiguredEvenWhilePaused) {
  local().settings().interstitialAutoClose = 2;
  local().settings().loadDelay = 0;
  auto ad = std::make_shared<InterstitialAd>("x");
  Record(*ad, "int");
  ad->LoadAd({});
  world.Step();
  ad->Show();
  Time::SetTimeScale(0.00001f);  // ads run on real time
  world.RunSeconds(1.9);
  EXPECT_TRUE(local().fullScreenOnScreen());
  world.RunSeconds(0.2);
  EXPECT_FALSE(local().fullScreenOnScreen());
  EXPECT_EQ(log.back(), "int closed");
}

// A phone stops the game behind a full-screen ad: nothing of the game may run on under it, at
// any time scale, and it carries on where it was once the ad is closed.
TEST_F(AdsTest, FullScreenAdHoldsTheGamesTimeAndSoundUntilItCloses) {
  RegisterPlatformAudioTypes();
  AudioOutput::StartCapture();
  auto tone = std::make_shared<AudioClip>("tone", 1, 44100, std::vector<int16_t>(44100 * 10, 8000));
  auto* music = world.CreateEntity("Music")->AddComponent<AudioSource>();
  music->clip = tone;
  music->Play();
  local().settings().loadDelay = 0;
  auto ad = std::make_shared<InterstitialAd>("x");
  ad->LoadAd({});
  world.RunSeconds(1);
  const float played = music->time();

  ad->Show();
  world.Step();  // the frame it opens in still runs
  AudioOutput::TakeCapture();
  const double time = Time::time();
  const uint64_t steps = Time::state().fixedStepCount;
  const double realTime = Time::unscaledTime();
  world.RunSeconds(3);
  EXPECT_TRUE(local().fullScreenOnScreen());
  EXPECT_DOUBLE_EQ(Time::time(), time);
  EXPECT_EQ(Time::state().fixedStepCount, steps);
  EXPECT_NEAR(Time::unscaledTime() - realTime, 3.0, 1e-6) << "the ad itself runs on real time";
  // Sound stops with the frame the ad opens in, or the next (whichever system ends its frame first).
  EXPECT_NEAR(music->time(), played + 0.5f / 60.0f, 0.51f / 60.0f);
  EXPECT_TRUE(music->isPlaying()) << "held, not paused: the game's own pause list is not touched";
  const std::vector<float> underAd = AudioOutput::TakeCapture();
  ASSERT_FALSE(underAd.empty());
  EXPECT_LT(*std::max_element(underAd.begin(), underAd.end()), 1e-4f);

  local().CloseFullScreen();
  world.Step(2);
  EXPECT_FALSE(local().fullScreenOnScreen());
  world.RunSeconds(1);
  EXPECT_GT(Time::time(), time + 0.9);
  EXPECT_GT(Time::state().fixedStepCount, steps + 45);
  EXPECT_NEAR(music->time(), played + 1.0f + 2.0f / 60.0f, 2.1f / 60.0f);
  const std::vector<float> after = AudioOutput::TakeCapture();
  EXPECT_GT(*std::max_element(after.begin(), after.end()), 0.1f);
}

TEST_F(AdsTest, FailuresAreReportedAsEventsNeverAsLoaded) {
  auto empty = std::make_shared<RewardedAd>("");
  Record(*empty, "rew");
  std::vector<int> showFailures;
  empty->OnAdFailedToShow += [&](const AdError& e) { showFailures.push_back(e.code); };
  empty->LoadAd({});
  empty->Show();
  world.RunSeconds(1);
  EXPECT_EQ(empty->state(), AdState::Failed);
  EXPECT_EQ(log, (std::vector<std::string>{"rew failed " + std::to_string(kErrorInvalidRequest)}));
  EXPECT_EQ(showFailures, (std::vector<int>{kErrorNotReady}));

  log.clear();
  local().settings().failLoads = true;
  auto banner = std::make_shared<BannerView>("b", AdSize::Banner, AdPosition::Top);
  Record(*banner, "banner");
  banner->LoadAd({});
  world.RunSeconds(1);
  EXPECT_EQ(log, (std::vector<std::string>{"banner failed " + std::to_string(kErrorNoFill)}));
  EXPECT_FALSE(local().bannerOnScreen());
}

TEST_F(AdsTest, BannerShowsOnceLoadedUnlessHiddenAndLeavesWhenDestroyedOrDropped) {
  auto banner = std::make_shared<BannerView>("b", AdSize::Banner, AdPosition::Top);
  banner->LoadAd({});
  world.RunSeconds(0.6);
  ASSERT_TRUE(local().bannerOnScreen());
  Entity* strip = world.scene().FindActiveEntity("HouseAdBanner");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetComponent<RectTransform>()->screenRect(), (ScreenRect{{480, 670}, {320, 50}}));
  banner->Hide();
  EXPECT_FALSE(local().bannerOnScreen());
  banner->Show();
  EXPECT_TRUE(local().bannerOnScreen());

  // Destroyed before its load finished: it never appears and raises nothing.
  auto late = std::make_shared<BannerView>("b", AdSize::Banner, AdPosition::Top);
  Record(*late, "late");
  banner->Destroy();
  late->LoadAd({});
  late->Destroy();
  world.RunSeconds(1);
  EXPECT_FALSE(local().bannerOnScreen());
  EXPECT_TRUE(log.empty());

  // Let go of without Destroy: gone from the screen all the same.
  auto dropped = std::make_shared<BannerView>("b", AdSize::Banner, AdPosition::Bottom);
  dropped->LoadAd({});
  world.RunSeconds(0.6);
  EXPECT_TRUE(local().bannerOnScreen());
  dropped.reset();
  world.Step();
  EXPECT_FALSE(local().bannerOnScreen());
}

TEST_F(AdsTest, ABannerMadeAfterAnotherWasLetGoOfReusesItsStorageAndIdCharacters) {
  BannerStore& store = world.engine().GetSystem<AdsSystem>().banners();
  EXPECT_EQ(store.spareBlocks(), BannerStore::kPrimed);
  EXPECT_EQ(store.spareIds(), BannerStore::kPrimed);

  const std::string id = "house-banner-top-of-the-arena";  // beyond the string's own inline room
  auto first = BannerView::Create(id, AdSize::Banner, AdPosition::Top);
  first->LoadAd({});
  world.RunSeconds(0.6);
  ASSERT_TRUE(local().bannerOnScreen());
  const void* firstAt = first.get();
  const char* firstChars = first->adUnitId().data();
  // What a pause and its continue do: a fresh banner replaces the one shown, then goes.
  auto second = BannerView::Create(id, AdSize::LargeBanner, AdPosition::Bottom);
  first->Destroy();
  first.reset();
  EXPECT_EQ(store.spareBlocks(), BannerStore::kPrimed - 1);
  auto third = BannerView::Create(id, AdSize::Banner, AdPosition::Top);
  EXPECT_EQ(third.get(), firstAt);
  EXPECT_EQ(third->adUnitId().data(), firstChars);
  EXPECT_EQ(third->adUnitId(), id);
  EXPECT_EQ(third->state(), AdState::Idle);  // a new banner, not the old one again
  EXPECT_EQ(third->OnAdLoaded.size(), 0u);
  EXPECT_EQ(second->size(), AdSize::LargeBanner);

  // An id longer than the kept room still comes through whole.
  const std::string longId(3 * BannerStore::kIdCapacity, 'x');
  second.reset();
  auto fourth = BannerView::Create(longId, AdSize::Banner, AdPosition::Top);
  EXPECT_EQ(fourth->adUnitId(), longId);
  fourth->LoadAd({});
  world.RunSeconds(0.6);
  EXPECT_TRUE(local().bannerOnScreen());
}

TEST_F(AdsTest, HouseAdWidgetsSurviveSceneLoads) {
  auto banner = std::make_shared<BannerView>("b", AdSize::Banner, AdPosition::Top);
  banner->LoadAd({});
  world.RunSeconds(0.6);
  world.engine().scene().UnloadForSceneChange();  // what a scene change does to the old scene
  world.Step();
  EXPECT_TRUE(local().bannerOnScreen());
}

// Making the house-ad widgets costs about a hundred allocations: once the ads are started they
// come with the next scene, not with the first pause's banner in the middle of play.
TEST_F(AdsTest, OnceStartedTheHouseAdCanvasComesWithTheSceneHidden) {
  world.LoadScene("empty");
  EXPECT_EQ(world.scene().FindActiveEntity("HouseAds"), nullptr) << "no widgets for a game without ads";
  MobileAds::Initialize({});
  world.LoadScene("empty");
  EXPECT_NE(world.scene().FindActiveEntity("HouseAds"), nullptr);
  EXPECT_FALSE(local().bannerOnScreen());
  EXPECT_FALSE(local().fullScreenOnScreen());
  const std::size_t entities = world.scene().entityCount();
  world.LoadScene("empty");
  EXPECT_EQ(world.scene().entityCount(), entities) << "made once, kept across loads";
}

TEST_F(AdsTest, SceneSettingsBlockConfiguresTheLocalProvider) {
  RegisterPlatformAdsTypes();
  world.LoadSceneText(R"({"ads": {"loadDelay": 2, "failLoads": true, "interstitialAutoClose": 7}, "entities": []})");
  EXPECT_DOUBLE_EQ(local().settings().loadDelay, 2.0);
  EXPECT_TRUE(local().settings().failLoads);
  EXPECT_DOUBLE_EQ(local().settings().interstitialAutoClose, 7.0);
  EXPECT_THROW(world.LoadSceneText(R"({"ads": {"loadDelai": 2}, "entities": []})"), DataError);
}

}  // namespace
}  // namespace gw::testing
