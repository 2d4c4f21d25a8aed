/*
 * Drives the game's ad calls against a local provider that counts load requests and finishes each
 * one after half a second. Calls go in through AdService or the manager's own statics and reach
 * the single GoogleMobileAdsManager; the checks then read the provider's counts and screen state
 * and the manager's current ad objects. Loads finish only as the world runs, so the tests
 * alternate calls with Step or RunSeconds. Except for the scene settings and the calls made before
 * start-up, every test needs InitAd first.
 */
#include <gtest/gtest.h>

#include "ads/AdService.h"
#include "ads/GoogleMobileAdsManager.h"
#include "game/GameTypes.h"
#include "platform/ads/AdProvider.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "support/World.h"

namespace gw::testing {
namespace {

using ads::AdKind;

class AdsManager : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
    local().settings().loadDelay = 0.5;
    // With 0 the interstitial is still up a frame after ShowAd, and the closing test ends it
    // itself through CloseFullScreen.
    local().settings().interstitialAutoClose = 0;
  }
  ads::LocalAdProvider& local() { return *world.engine().GetSystem<ads::AdsSystem>().local(); }
  // Valid only after InitAd: until then the static pointer is null, as the last test checks.
  GoogleMobileAdsManager& manager() { return *GoogleMobileAdsManager::googleMobileAdsManager; }
  // One second outlasts the 0.5 s load delay. With failLoads set beforehand, the same call leaves
  // a failed load behind instead of a ready one.
  void InitAndLoad() {
    AdService::InitAd();
    world.RunSeconds(1);  // start-up, then the first interstitial loads
  }
  World world;
};

TEST_F(AdsManager, InitRunsOnceAndAsksForTheFirstInterstitialWhenReady) {
  AdService::InitAd();
  AdService::InitAd();
  EXPECT_EQ(world.scene().FindObjectsOfType<GoogleMobileAdsManager>().size(), 1u);
  ASSERT_NE(world.scene().FindActiveEntity("GoogleMobileAdsManager"), nullptr);
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 0);  // not before the ads are ready
  world.Step();
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 1);
  world.RunSeconds(0.6);
  EXPECT_TRUE(manager().interstitial->IsLoaded());
  EXPECT_EQ(manager().interstitial->adUnitId(), "house-interstitial");
}

TEST_F(AdsManager, ShowAdBeforeTheInterstitialLoadedShowsNothingAndAsksAgain) {
  AdService::InitAd();
  world.Step();
  // Keeps hold of the first ad so that it can still be compared and asked after the manager has
  // replaced it.
  auto first = manager().interstitial;
  AdService::ShowAd();
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 2);
  EXPECT_NE(manager().interstitial, first);
  EXPECT_TRUE(first->destroyed());
  // The second ad has time to load here, but the earlier ShowAd is not remembered, so nothing pops
  // up late.
  world.RunSeconds(1);
  EXPECT_FALSE(local().fullScreenOnScreen());
}

TEST_F(AdsManager, ClosingAnInterstitialAsksForTheNextAtOnce) {
  InitAndLoad();
  AdService::ShowAd();
  world.Step();
  EXPECT_TRUE(local().fullScreenOnScreen());
  local().CloseFullScreen();
  world.Step(2);  // closed, then the closed handler runs
  EXPECT_FALSE(local().fullScreenOnScreen());
  // One load from start-up plus one from the closed handler; no further ShowAd was needed.
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 2);
  world.RunSeconds(0.6);
  EXPECT_TRUE(manager().interstitial->IsLoaded());
}

TEST_F(AdsManager, FailedInterstitialIsRetriedOnlyByTheNextShowAd) {
  local().settings().failLoads = true;
  InitAndLoad();
  // Several load delays pass without the count moving, so no timer retries a failed load.
  world.RunSeconds(3);
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 1);
  AdService::ShowAd();
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 2);
}

TEST_F(AdsManager, BannerHiddenBeforeItLoadedNeverShows) {
  InitAndLoad();
  AdService::ShowBanner();
  world.Step();
  AdService::HideBanner();  // continue pressed before the banner came
  EXPECT_EQ(manager().bannerView, nullptr);
  world.RunSeconds(1);
  EXPECT_FALSE(local().bannerOnScreen());

  // An earlier hide must not stick: the next show brings up a banner again.
  AdService::ShowBanner();
  world.RunSeconds(1);
  EXPECT_TRUE(local().bannerOnScreen());
  EXPECT_EQ(manager().bannerView->adUnitId(), "house-banner-top");
  auto old = manager().bannerView;
  AdService::ShowBanner();  // every show asks for a fresh banner
  EXPECT_TRUE(old->destroyed());
  AdService::HideBanner();
  world.Step();
  EXPECT_FALSE(local().bannerOnScreen());
}

TEST_F(AdsManager, LateLoadOfAHiddenBannerIsHiddenByTheLoadedHandler) {
  InitAndLoad();
  AdService::ShowBanner();
  // The game flags the banner hidden without dropping it (as an SDK that finishes a load after
  // the game's hide would see it).
  GoogleMobileAdsManager::bannerHide = true;
  world.RunSeconds(1);
  // The view still exists here, unlike after HideBanner, so it is the handler reading bannerHide
  // that keeps it off the screen.
  EXPECT_TRUE(manager().bannerView->hidden());
  EXPECT_FALSE(local().bannerOnScreen());
}

TEST_F(AdsManager, RewardedAdHasNoUnitSoItFailsAndShowAsksAgain) {
  InitAndLoad();
  GoogleMobileAdsManager::LoadRewarded();
  world.RunSeconds(1);
  EXPECT_EQ(manager().rewardedAd->state(), ads::AdState::Failed);
  GoogleMobileAdsManager::ShowRewarded();
  EXPECT_EQ(local().loadCount(AdKind::Rewarded), 2);
}

TEST_F(AdsManager, SceneSettingsSetTheAdUnits) {
  world.LoadSceneText(R"({"adUnits": {"bannerId": "b-1", "intId": "i-1"}, "entities": []})");
  EXPECT_EQ(GoogleMobileAdsManager::bannerId, "b-1");
  EXPECT_EQ(GoogleMobileAdsManager::intId, "i-1");
  // The key is "banner", not "bannerId": an unknown name is rejected with an error rather than
  // ignored.
  EXPECT_THROW(world.LoadSceneText(R"({"adUnits": {"banner": "x"}, "entities": []})"), DataError);
}

TEST_F(AdsManager, StaticCallsBeforeInitDoNothingButSaySo) {
  world.ExpectErrors({"ShowAd before Init", "ShowBanner before Init", "HideBanner before Init"});
  Log::SetQuiet(true);
  LogCapture log;
  AdService::ShowAd();
  AdService::ShowBanner();
  AdService::HideBanner();
  world.Step();
  EXPECT_EQ(GoogleMobileAdsManager::googleMobileAdsManager.get(), nullptr);
  EXPECT_EQ(local().loadCount(AdKind::Interstitial), 0);
  EXPECT_EQ(log.ErrorCount(), 3);
  // The quiet setting is static and would outlast this test. A failed EXPECT does not return
  // early, so this line is still reached; an ASSERT above it could skip it.
  Log::SetQuiet(false);
}

}  // namespace
}  // namespace gw::testing
