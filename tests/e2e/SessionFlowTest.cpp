/*
 * Plays the session scene from start to game over, mostly through clicks, and checks which panels,
 * labels, time scale, sounds and stored values result. Each test begins with Launch, which builds
 * a new World, runs the optional preparation before the scene loads, and steps one frame. Tests
 * that reload the scene then step once more and close the interstitial before they look at the new
 * screens. What has to cross a reload is held outside the scene: the static
 * GameManager::startGame, GuiManager::cgl and the values in Prefs.
 */
#include "SessionFixture.h"

#include "camera/CarCamera.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/Prefs.h"
#include "platform/tween/Tween.h"
#include "session/PlayerData.h"

namespace gw::testing {
namespace {

TEST_F(SessionTest, StartScreenDriftsUntilStartThenThePlayerCarTakesOver) {
  Launch();
  EXPECT_TRUE(Shown("PanelStart"));
  EXPECT_FALSE(Shown("PanelGame"));
  EXPECT_FALSE(Shown("PlayerCar"));
  EXPECT_FALSE(Shown("Spawner"));
  EXPECT_FALSE(Find("Main Camera")->GetComponent<CarCamera>()->enabled());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  float z0 = cameraZ();
  world->RunSeconds(2);
  EXPECT_GT(cameraZ(), z0 + 1.0f);  // the attract movement

  Click("btnStart");
  EXPECT_FALSE(Shown("PanelStart"));
  EXPECT_TRUE(Shown("PanelGame"));
  EXPECT_TRUE(Shown("btnPause"));
  EXPECT_TRUE(Shown("PlayerCar"));
  EXPECT_TRUE(Shown("Spawner"));
  EXPECT_TRUE(Find("Main Camera")->GetComponent<CarCamera>()->enabled());
  // The drift has to be over: a tween left on the camera entity would go on animating it while
  // CarCamera is enabled.
  EXPECT_FALSE(Tween::IsTweening(*Find("Main Camera")));
  EXPECT_EQ(TextOf("labelScores"), "Scores: 0");
  EXPECT_EQ(TextOf("labelH"), "100");  // fitted: default car, nothing upgraded
  EXPECT_TRUE(Shown("Weapon3"));
  EXPECT_FLOAT_EQ(car().currentHealth, 100);
}

TEST_F(SessionTest, PauseFreezesTimeAndAudioAndShowsTheBannerContinueRestoresExactly) {
  Launch();
  Click("btnStart");
  // Four sources in different states when the pause comes.
  auto clip = std::make_shared<AudioClip>("tone", 1, 8000, std::vector<int16_t>(8000 * 60, 500));
  // The entity owns the source, so these raw pointers hold only as long as their entities do.
  auto source = [&](const char* name) {
    AudioSource* s = world->CreateEntity(name)->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    s->Play();
    return s;
  };
  AudioSource* music = source("Music");
  AudioSource* stopped = source("Stopped");
  AudioSource* alreadyPaused = source("AlreadyPaused");
  AudioSource* doomed = source("Doomed");
  // These two are silent before the game pauses, so Continue has to tell the sources that the
  // pause silenced from those that were silent already.
  stopped->Stop();
  alreadyPaused->Pause();
  world->Step();
  ASSERT_TRUE(music->isPlaying());

  Click("btnPause");
  EXPECT_TRUE(Shown("PanelPause"));
  EXPECT_FALSE(Shown("btnPause"));
  // Slowed down, not stopped: a whole real second moves game time by only 0.0001 s.
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_TRUE(music->isPaused());
  EXPECT_TRUE(doomed->isPaused());
  world->RunSeconds(1);  // the banner loads on real time while the game stands still
  EXPECT_TRUE(ads().bannerOnScreen());
  // One of the sources that the pause silenced disappears before Continue, which has to cope with
  // the gap. From here on the doomed pointer must not be used.
  world->scene().Destroy(&doomed->entity());
  world->Step();

  Click("btnContinue");
  EXPECT_FALSE(Shown("PanelPause"));
  EXPECT_TRUE(Shown("btnPause"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(music->isPlaying());
  // Neither playing nor paused means stopped; Continue may not change that state.
  EXPECT_FALSE(stopped->isPlaying());
  EXPECT_FALSE(stopped->isPaused());
  EXPECT_TRUE(alreadyPaused->isPaused());
  world->Step();
  EXPECT_FALSE(ads().bannerOnScreen());
}

TEST_F(SessionTest, PauseAndContinueBeforeTheBannerLoadsLeaveNoBanner) {
  Launch();
  Click("btnStart");
  Click("btnPause");
  Click("btnContinue");
  // The test above gives the banner one second to load, so after two a late one would have
  // appeared.
  world->RunSeconds(2);
  EXPECT_FALSE(ads().bannerOnScreen());
}

TEST_F(SessionTest, GameOverByDamageStoresTheBestScoreAndPausesTheAudio) {
  // The stored best is above the 80 points scored below, so it has to survive the game over.
  Launch(SystemLanguage::English, [] { Prefs::SetInt("s", 120); });
  Click("btnStart");
  game().AddScores(80);
  EXPECT_EQ(TextOf("labelScores"), "Scores: 80");
  // Health falls by half the amount sent: 150 takes 75 off 100 and leaves 25. The next blow of 60
  // would take 30 and end at -5, but the label stops at 0.
  Find("PlayerCar")->SendMessage("ApplyDamage", 150);  // as an enemy's blow arrives
  EXPECT_EQ(TextOf("labelH"), "25");
  Find("PlayerCar")->SendMessage("ApplyDamage", 60);
  EXPECT_EQ(TextOf("labelH"), "0");
  EXPECT_TRUE(Find("Explosion") != nullptr);
  // The two waits bracket the change of panels: not yet at 0.4 s after the fatal blow, done by 0.6
  // s.
  world->RunSeconds(0.4);
  EXPECT_TRUE(Shown("PanelGame"));  // the car explodes first
  world->RunSeconds(0.2);
  EXPECT_FALSE(Shown("PanelGame"));
  EXPECT_TRUE(Shown("PanelGameOver"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.00001f);
  EXPECT_EQ(Prefs::GetInt("s", -1), 120);
  EXPECT_EQ(TextOf("labelBestScores"), "Best Scores: 120");
  EXPECT_EQ(TextOf("labelTotalScores"), "Scores: 80");
  // Everything that played is paused; only the game-over sting plays, on the screens' own source.
  for (AudioSource* s : world->scene().FindObjectsOfType<AudioSource>()) {
    if (s == GuiManager::myGuiManager->audioSource.get()) continue;
    EXPECT_FALSE(s->isPlaying()) << s->entity().name;
  }
}

TEST_F(SessionTest, BestScoreIsAlwaysWrittenAndANewBestReplacesTheOld) {
  struct Case {
    int stored;  // -1: nothing stored
    int score;
    int best;
  };
  // With nothing stored and no points the best is 0, and the key must still be written; 80
  // replaces 50; 80 leaves 120 alone. Reading with a default of -1 keeps a missing value apart
  // from a stored 0.
  for (Case c : {Case{-1, 0, 0}, Case{50, 80, 80}, Case{120, 80, 120}}) {
    SCOPED_TRACE(c.stored);
    Launch(SystemLanguage::English, [&] {
      if (c.stored >= 0) Prefs::SetInt("s", c.stored);
    });
    Click("btnStart");
    game().AddScores(c.score);
    // Called directly, the game over shows its panel at once; only death by damage waits for the
    // explosion.
    game().GameOver();
    EXPECT_TRUE(Prefs::HasKey("s"));
    EXPECT_EQ(Prefs::GetInt("s", -1), c.best);
    EXPECT_EQ(TextOf("labelBestScores"), "Best Scores: " + std::to_string(c.best));
  }
}

TEST_F(SessionTest, PlayAgainSkipsTheStartScreenWithAFreshScore) {
  Launch();
  Click("btnStart");
  game().AddScores(3);
  world->RunSeconds(1);
  game().GameOver();
  Click("btnPlayAgain");
  // This flag tells the reloaded scene whether to go straight into play: true after Play Again,
  // false after either main menu button.
  EXPECT_TRUE(GameManager::startGame);
  world->Step();  // the reload happened at the end of the click's frame
  CloseInterstitial();
  EXPECT_FALSE(Shown("PanelStart"));
  EXPECT_TRUE(Shown("PanelGame"));
  EXPECT_FALSE(Shown("PanelGameOver"));
  EXPECT_EQ(TextOf("labelScores"), "Scores: 0");
  // game() follows the static pointer on each call, so this reads the manager of the reloaded
  // scene. A reference kept from before the click would not.
  EXPECT_EQ(game().score, 0);
  EXPECT_EQ(TextOf("labelH"), "100");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(Find("Main Camera")->GetComponent<CarCamera>()->enabled());
}

TEST_F(SessionTest, RestartFitsTheCarAgainAndResetsTheScore) {
  // The car is saved before the scene loads, so the scene finds it when it starts. With these
  // values it has 289 health, against 100 for the default car.
  Launch(SystemLanguage::English, [] {
    CarInfo fitted;
    fitted.cu = {3, 1, 2, 2, 1, 0, 0, 0, 0, 0};
    PlayerData::SaveSelectedCar(0, fitted);
  });
  Click("btnStart");
  EXPECT_EQ(TextOf("labelH"), "289");
  EXPECT_TRUE(Shown("Armor2"));
  EXPECT_TRUE(Shown("Bumper2"));
  EXPECT_TRUE(Shown("Spikes1"));
  EXPECT_TRUE(Shown("Engine1"));
  game().AddScores(5);
  // Half of 100 comes off, 289 - 50 = 239. The 289 expected after the restart therefore proves a
  // refill and not an untouched car.
  Find("PlayerCar")->SendMessage("ApplyDamage", 100);
  EXPECT_EQ(TextOf("labelH"), "239");
  world->RunSeconds(1);
  Click("btnPause");
  world->RunSeconds(1);
  ASSERT_TRUE(ads().bannerOnScreen());
  // Kept only to compare addresses after the reload: the same pointer means the same entity, not a
  // second one of that name.
  Entity* adsManager = world->scene().FindActiveEntity("GoogleMobileAdsManager");
  Click("btnRestart");
  world->Step();
  EXPECT_EQ(world->scene().FindActiveEntity("GoogleMobileAdsManager"), adsManager);  // survives the reload
  EXPECT_FALSE(ads().bannerOnScreen());
  CloseInterstitial();
  EXPECT_TRUE(Shown("PanelGame"));
  EXPECT_FALSE(Shown("PanelPause"));
  EXPECT_EQ(TextOf("labelScores"), "Scores: 0");
  EXPECT_EQ(TextOf("labelH"), "289");
  EXPECT_FLOAT_EQ(car().health, 289);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SessionTest, BothMainMenuButtonsReturnToTheDriftingStartScreen) {
  // Each path launches its own world, so the second does not depend on what the first left behind.
  for (const char* path : {"pause", "game over"}) {
    SCOPED_TRACE(path);
    Launch();
    Click("btnStart");
    world->RunSeconds(1);
    if (std::string(path) == "pause") {
      Click("btnPause");
      Click("btnPMainMenu");
    } else {
      game().GameOver();
      Click("btnGOMainMenu");
    }
    EXPECT_FALSE(GameManager::startGame);
    world->Step();
    CloseInterstitial();
    EXPECT_TRUE(Shown("PanelStart"));
    EXPECT_FALSE(Shown("PanelGame"));
    EXPECT_FALSE(Shown("PanelPause"));
    EXPECT_FALSE(Shown("PanelGameOver"));
    EXPECT_FALSE(Shown("PlayerCar"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // Measured after the reload, so the drift has to have started again, not merely have run once
    // at launch.
    float z0 = cameraZ();
    world->RunSeconds(1);
    EXPECT_GT(cameraZ(), z0 + 0.5f);
    EXPECT_FALSE(ads().bannerOnScreen());
  }
}

TEST_F(SessionTest, LanguageButtonsSwitchTheScreensAndShowTheOtherLanguage) {
  Launch();
  // The button on show is the one for the language not in use.
  EXPECT_TRUE(Shown("btnCn"));
  EXPECT_FALSE(Shown("btnEng"));
  EXPECT_EQ(TextOf("btnStart"), "Start");

  Click("btnCn");
  // 0 is English and 1 is Chinese, both here and in the stored value.
  EXPECT_EQ(GuiManager::cgl, 1);
  EXPECT_EQ(Prefs::GetInt("cgl", -1), 1);
  EXPECT_EQ(TextOf("btnStart"), "开始");
  EXPECT_TRUE(Shown("btnEng"));
  EXPECT_FALSE(Shown("btnCn"));

  Click("btnStart");
  EXPECT_EQ(TextOf("HealthCaption"), "生命");
  // The score was written at load, in English, and keeps that language until it changes.
  EXPECT_EQ(TextOf("labelScores"), "Scores: 0");
  game().AddScores(1);
  EXPECT_EQ(TextOf("labelScores"), "分数: 1");
  // During play: the localised texts change at once, the score again only with the next point.
  Click("btnEng");
  EXPECT_EQ(Prefs::GetInt("cgl", -1), 0);
  EXPECT_EQ(TextOf("HealthCaption"), "Health");
  EXPECT_EQ(TextOf("btnPause"), "Pause");
  EXPECT_EQ(TextOf("labelScores"), "分数: 1");
  game().AddScores(1);
  EXPECT_EQ(TextOf("labelScores"), "Scores: 2");
  // A screen shown later comes up in the current language.
  Click("btnPause");
  EXPECT_EQ(TextOf("btnContinue"), "Continue");
}

TEST_F(SessionTest, StoredLanguageWinsOverTheDeviceAcrossReloads) {
  // The device says English and the store says Chinese, so Chinese texts can only come from the
  // stored choice.
  Launch(SystemLanguage::English, [] { Prefs::SetInt("cgl", 1); });
  EXPECT_EQ(TextOf("btnStart"), "开始");
  Click("btnStart");
  world->RunSeconds(1);
  game().GameOver();
  EXPECT_EQ(TextOf("labelBestScores"), "最佳成绩: 0");
  EXPECT_EQ(TextOf("labelTotalScores"), "分数: 0");
  EXPECT_EQ(TextOf("btnPlayAgain"), "再玩一次");
  Click("btnGOMainMenu");
  world->Step();
  CloseInterstitial();
  EXPECT_EQ(TextOf("btnStart"), "开始");
  EXPECT_TRUE(Shown("btnEng"));
}

TEST_F(SessionTest, FirstStartOnAChineseDeviceShowsChineseWithoutStoringIt) {
  for (SystemLanguage device :
       {SystemLanguage::Chinese, SystemLanguage::ChineseSimplified, SystemLanguage::ChineseTraditional}) {
    SCOPED_TRACE(static_cast<int>(device));
    Launch(device);
    EXPECT_EQ(GuiManager::cgl, 1);
    EXPECT_EQ(TextOf("btnStart"), "开始");
    EXPECT_TRUE(Shown("btnEng"));
    EXPECT_FALSE(Shown("btnCn"));
    // The language was taken from the device, not chosen by the player, so no key may appear,
    // neither at launch nor once play starts.
    EXPECT_FALSE(Prefs::HasKey("cgl"));
    Click("btnStart");
    EXPECT_EQ(TextOf("labelScores"), "分数: 0");
    EXPECT_FALSE(Prefs::HasKey("cgl"));
  }
  Launch(SystemLanguage::Russian);  // only Chinese devices switch
  // The launch before this one left the static cgl at 1, so a 0 here also shows that a new launch
  // sets it afresh.
  EXPECT_EQ(GuiManager::cgl, 0);
  EXPECT_EQ(TextOf("btnStart"), "Start");
}

}  // namespace
}  // namespace gw::testing
