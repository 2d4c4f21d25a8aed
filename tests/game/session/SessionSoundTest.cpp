// What a player hears of the session screens, on the loopback device: the click of the buttons
// (and none from the language buttons), the pause that silences everything before its own click,
// the game-over sting over silence, the hit and tap sounds; and a pause inside the game-over wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "e2e/SessionFixture.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/Engine.h"

namespace gw::testing {
namespace {

constexpr float kSilent = 0.002f;  // RMS, full scale 1

float Rms(const std::vector<float>& stereo, std::size_t fromFrame, std::size_t toFrame) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = 2 * fromFrame; i < 2 * toFrame && i < stereo.size(); ++i, ++n) sum += double(stereo[i]) * stereo[i];
  return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
}
std::size_t Ms(double ms) { return static_cast<std::size_t>(ms * 44.1); }

class SessionSoundTest : public SessionTest {
 protected:
  void Start(SystemLanguage language = SystemLanguage::English, const std::function<void()>& prepare = {}) {
    Launch(language, prepare);
    AudioOutput::StartCapture();
    ASSERT_EQ(AudioOutput::backend(), AudioBackend::Loopback);
    world->Step();
    AudioOutput::TakeCapture();
  }
  // What was mixed since the last call.
  std::vector<float> Heard() { return AudioOutput::TakeCapture(); }
  AudioSource& screens() { return *GuiManager::myGuiManager->audioSource; }
  // True while `source` plays a one-shot of `clip`.
  static bool PlaysOneShot(AudioSource& source, const std::shared_ptr<AudioClip>& clip) {
    auto& shots = source.oneShots();
    return std::any_of(shots.begin(), shots.end(), [&](const AudioVoice& v) { return v.clip == clip && !v.paused; });
  }
};

TEST_F(SessionSoundTest, ButtonsClickButTheLanguageButtonsAreSilent) {
  Start();
  const auto click = GuiManager::myGuiManager->btnSound;
  ASSERT_NE(click, nullptr);
  Click("btnCn");
  EXPECT_FALSE(PlaysOneShot(screens(), click));
  Click("btnEng");
  world->RunSeconds(0.2);
  EXPECT_LT(Rms(Heard(), 0, Ms(200)), kSilent) << "the start screen is quiet and language buttons play nothing";

  Click("btnStart");
  EXPECT_TRUE(PlaysOneShot(screens(), click));
  const std::vector<float> start = Heard();
  EXPECT_GT(Rms(start, 0, start.size() / 2), kSilent);
}

TEST_F(SessionSoundTest, PauseSilencesEverythingAndThenPlaysItsClick) {
  Start();
  Click("btnStart");
  world->RunSeconds(1);  // the car's engine runs
  EXPECT_GT(Rms(Heard(), 0, Ms(1000)), kSilent);

  Click("btnPause");
  // Were the click played before everything was paused, it would be paused with the rest.
  EXPECT_TRUE(PlaysOneShot(screens(), GuiManager::myGuiManager->btnSound));
  world->RunSeconds(0.5);
  const std::vector<float> paused = Heard();
  EXPECT_GT(Rms(paused, 0, Ms(40)), 0.01f) << "the pause click is heard";
  EXPECT_LT(Rms(paused, Ms(200), Ms(500)), kSilent) << "and after it nothing";
  const auto& paused_list = GuiManager::myGuiManager->asList;
  EXPECT_TRUE(std::none_of(paused_list.begin(), paused_list.end(),
                           [&](const Ref<AudioSource>& s) { return s.get() == &screens(); }))
      << "the screens' source was idle when the pause came";

  Click("btnContinue");
  world->RunSeconds(0.5);
  EXPECT_GT(Rms(Heard(), Ms(200), Ms(500)), kSilent) << "the engine again";
}

TEST_F(SessionSoundTest, GameOverPlaysItsStingOverSilence) {
  Start();
  Click("btnStart");
  world->RunSeconds(0.5);
  Find("PlayerCar")->SendMessage("ApplyDamage", 1000);
  world->RunSeconds(0.6);
  ASSERT_TRUE(Shown("PanelGameOver"));
  EXPECT_TRUE(PlaysOneShot(screens(), GuiManager::myGuiManager->goSound));
  Heard();
  world->RunSeconds(1.0);
  const std::vector<float> sting = Heard();
  EXPECT_GT(Rms(sting, 0, Ms(1000)), 0.01f);
  const float length = GuiManager::myGuiManager->goSound->length();
  world->RunSeconds(length);
  const std::vector<float> after = Heard();
  EXPECT_LT(Rms(after, after.size() / 2 - Ms(300), after.size() / 2), kSilent)
      << "once the sting is over the game-over screen is silent: everything else stays paused";
}

TEST_F(SessionSoundTest, HitSoundsArePickedFromTheListAndTheTapSoundFollowsItsSwitch) {
  Start();
  GameManager& gm = game();
  AudioSource& hits = *gm.audioSource;
  std::set<const AudioClip*> picked;
  for (int i = 0; i < 30; ++i) {
    gm.PlayHit();
    const AudioVoice& v = hits.oneShots().back();
    EXPECT_FLOAT_EQ(v.volumeScale, gm.hitVolume);
    picked.insert(v.clip.get());
    world->Step();
  }
  std::set<const AudioClip*> listed;
  for (const auto& c : gm.hitClips) listed.insert(c.get());
  EXPECT_EQ(picked, listed) << "every clip of hitClips comes up, and nothing else";
  EXPECT_GT(Rms(Heard(), 0, Ms(400)), 0.01f);
  hits.Stop();
  world->RunSeconds(0.3);
  Heard();

  gm.PlayTap(true);
  world->Step();
  AudioSource* tap = gm.tapSoundGo->GetComponent<AudioSource>();
  EXPECT_TRUE(gm.tapSoundGo->activeSelf());
  EXPECT_TRUE(tap->isPlaying());
  world->RunSeconds(0.03);
  EXPECT_GT(Rms(Heard(), 0, Ms(40)), 0.01f);
  gm.PlayTap(false);
  EXPECT_FALSE(tap->isPlaying());
  world->RunSeconds(0.1);
  EXPECT_LT(Rms(Heard(), Ms(20), Ms(100)), kSilent);
}

// The car's game-over routine waits 0.5 s of scaled time. A pause inside that wait holds it: the
// game is not over while paused, and it ends 0.5 s of play after the hit once continued.
TEST_F(SessionSoundTest, PauseInsideTheGameOverWaitHoldsItUntilContinue) {
  Start();
  Click("btnStart");
  game().AddScores(3);
  Find("PlayerCar")->SendMessage("ApplyDamage", 1000);
  world->RunSeconds(0.2);
  Click("btnPause");
  world->RunSeconds(5);
  EXPECT_TRUE(Shown("PanelPause"));
  EXPECT_FALSE(Shown("PanelGameOver"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_EQ(Engine::Get().store().GetInt("s", -1), -1) << "nothing stored yet";
  Heard();

  Click("btnContinue");
  world->RunSeconds(0.2);
  EXPECT_FALSE(Shown("PanelGameOver"));
  world->RunSeconds(0.15);
  EXPECT_TRUE(Shown("PanelGameOver"));
  EXPECT_FALSE(Shown("PanelPause"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.00001f);
  EXPECT_EQ(Engine::Get().store().GetInt("s", -1), 3);
  EXPECT_EQ(TextOf("labelTotalScores"), "Scores: 3");
  // What continue resumed, game over paused again; the sting alone plays.
  for (const Ref<AudioSource>& ref : AudioSource::All()) {
    AudioSource* s = ref.get();
    if (!s || s == &screens()) continue;
    EXPECT_FALSE(s->isPlaying()) << s->entity().name;
  }
  EXPECT_TRUE(PlaysOneShot(screens(), GuiManager::myGuiManager->goSound));
}

// Behind the interstitial that play again shows, the new session stands still and silent, as a
// phone's system holds a game behind a full-screen ad, and starts when the ad is closed.
TEST_F(SessionSoundTest, TheInterstitialAfterPlayAgainHoldsTheNewSessionUntilItCloses) {
  Start();
  Click("btnStart");
  world->RunSeconds(1);
  game().GameOver();
  Click("btnPlayAgain");
  world->Step();  // the reload happened at the end of the click's frame
  ASSERT_TRUE(ads().fullScreenOnScreen());
  const Vec3 carAt = Find("PlayerCar")->transform().position();
  const double time = Time::time();
  Heard();
  world->RunSeconds(3);
  ASSERT_TRUE(ads().fullScreenOnScreen());
  EXPECT_TRUE(Shown("PanelGame")) << "the session has started under the ad";
  EXPECT_DOUBLE_EQ(Time::time(), time);
  EXPECT_LT(glm::length(Find("PlayerCar")->transform().position() - carAt), 1e-4f) << "the car waits";
  EXPECT_LT(Rms(Heard(), 0, Ms(3000)), kSilent) << "and is not heard";

  CloseInterstitial();
  world->RunSeconds(1);
  EXPECT_GT(Time::time(), time + 0.9);
  EXPECT_GT(Rms(Heard(), 0, Ms(1000)), kSilent);
}

}  // namespace
}  // namespace gw::testing
