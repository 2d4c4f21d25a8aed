// The session as a desktop player meets it: the window losing the focus, the settings screen.
#include "SessionFixture.h"

#include <filesystem>
#include <fstream>

#include "audio/MusicPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ConfigFile.h"
#include "platform/store/Prefs.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "session/PlayerData.h"
#include "session/SettingsScreen.h"

namespace gw::testing {
namespace {

TEST_F(SessionTest, LosingTheFocusDuringPlayPausesThroughThePauseButton) {
  Launch();
  ScriptedInput::LoseFocus();  // on the start screen there is nothing to pause
  world->Step();
  EXPECT_TRUE(Shown("PanelStart"));
  EXPECT_FALSE(Shown("PanelPause"));

  Click("btnStart");
  ScriptedInput::PressKey(KeyCode::W);
  world->RunSeconds(1);
  int clicksBefore = 0;
  Find("btnPause")->GetComponent<Button>()->onClick.AddListener([&clicksBefore] { ++clicksBefore; });
  ScriptedInput::LoseFocus();
  world->Step();
  EXPECT_EQ(clicksBefore, 1);  // the pause button's own click, not a path of its own
  EXPECT_TRUE(Shown("PanelPause"));
  EXPECT_FALSE(Shown("btnPause"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));  // the gas let go with the focus

  // Losing it again while paused leaves the pause screen as it is.
  ScriptedInput::LoseFocus();
  world->RunSeconds(1);
  EXPECT_TRUE(Shown("PanelPause"));
  Click("btnContinue");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(Shown("btnPause"));
}

TEST_F(SessionTest, TheChaseCameraSeesTheCarFromTheFirstFrameInTheArena) {
  world = std::make_unique<World>();
  world->LoadScene("arena");
  world->Step();
  Click("btnStart");
  Transform& car = Find("PlayerCar")->transform();
  Camera* camera = Find("Main Camera")->GetComponent<Camera>();
  // Every frame of the first three seconds, standing still: rays through a grid over the lower
  // half of the screen (where the car is) meet nothing of the level nearer than the car, and
  // nothing of the level stands on the line from the camera to the car.
  for (int frame = 0; frame < 180; ++frame) {
    Vec3 eye = camera->transform().position();
    Vec3 target = car.position() + Vec3(0, 0.5f, 0);
    float reach = glm::length(target - eye);
    RaycastHit hit;
    if (Physics::Linecast(eye, target, hit) && !hit.entity()->transform().IsChildOf(car)) {
      ADD_FAILURE() << "frame " << frame << ": " << hit.entity()->name << " stands between the camera and the car";
      break;
    }
    int covered = 0, rays = 0;
    std::string by;
    for (int gy = 0; gy < 6; ++gy)
      for (int gx = 0; gx < 16; ++gx, ++rays) {
        Vec2 at((gx + 0.5f) / 16 * Screen::width(), (gy + 0.5f) / 12 * Screen::height());
        RaycastHit h;
        if (!Physics::Raycast(camera->ScreenPointToRay(at), h, reach)) continue;
        Entity* e = h.entity();
        if (e->transform().IsChildOf(car) || e->name == "Ground" || e->name.rfind("Road", 0) == 0) continue;
        ++covered;
        by = e->name;
      }
    if (covered * 10 > rays) {
      ADD_FAILURE() << "frame " << frame << ": " << by << " and others cover " << covered << " of " << rays
                    << " points of the lower half nearer than the car";
      break;
    }
    world->Step();
  }
}

// The buttons and labels of the game's screens that a rectangle covers, by name.
std::vector<std::string> CoveredWidgets(const ScreenRect& banner) {
  std::vector<std::string> covered;
  std::vector<Graphic*> drawn;
  EventSystem::Get().CollectDrawList(drawn);
  for (Graphic* g : drawn) {
    if (g->entity().transform().root()->entity().name == "HouseAds") continue;
    auto* text = dynamic_cast<Text*>(g);
    if (text ? text->text.empty() : !g->GetComponent<Button>()) continue;
    ScreenRect r = g->rectTransform()->screenRect();
    bool overlap = r.min.x < banner.max().x && banner.min.x < r.max().x && r.min.y < banner.max().y &&
                   banner.min.y < r.max().y;
    if (overlap) covered.push_back(g->entity().name);
  }
  return covered;
}

TEST_F(SessionTest, ThePauseBannerCoversNoWidget) {
  for (SystemLanguage language : {SystemLanguage::English, SystemLanguage::Chinese}) {
    Launch(language);
    Click("btnStart");
    Click("btnPause");
    world->RunSeconds(1);
    ASSERT_TRUE(ads().bannerOnScreen());
    ScreenRect banner = Find("HouseAdBanner")->GetComponent<RectTransform>()->screenRect();
    EXPECT_EQ(CoveredWidgets(banner), std::vector<std::string>{});
    // The settings over the pause screen: the banner moves out of their way too.
    Click("btnSettings");
    world->Step();
    banner = Find("HouseAdBanner")->GetComponent<RectTransform>()->screenRect();
    EXPECT_EQ(CoveredWidgets(banner), std::vector<std::string>{});
    Click("btnBack");
    // The language button still takes its own presses.
    Click(language == SystemLanguage::English ? "btnCn" : "btnEng");
    Click("btnContinue");
  }
}

class SettingsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    std::error_code ec;
    std::filesystem::remove(ConfigFile::PathOf(SettingsScreen::kPreferencesFile), ec);
  }
  void Tap(const std::string& name, int times) {
    for (int i = 0; i < times; ++i) Click(name);
  }
  void TapKey(KeyCode key) {
    ScriptedInput::PressKey(key);
    world->Step();
    ScriptedInput::ReleaseKey(key);
    world->Step();
  }
};

TEST_F(SettingsTest, MusicVolumeIsTheStoredSettingAndThePlayingMusicFollowsIt) {
  WorldOptions o;
  world = std::make_unique<World>(o);
  world->LoadScene("arena");
  world->RunSeconds(2);
  MusicPlayer* music = FindObjectOfType<MusicPlayer>();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->a->isPlaying());
  EXPECT_FLOAT_EQ(music->a->volume, 1.0f);  // 10 tenths when nothing is stored

  Click("btnSettings");
  EXPECT_TRUE(Shown("PanelSettings"));
  EXPECT_FALSE(Shown("PanelStart"));
  EXPECT_EQ(TextOf("labelMusic"), "10");
  Tap("btnMusicDown", 3);
  EXPECT_EQ(Prefs::GetInt("cMusic", -1), 7);
  EXPECT_EQ(PlayerData::CMusic(), 7);
  EXPECT_EQ(TextOf("labelMusic"), "7");
  EXPECT_FLOAT_EQ(music->a->volume, 0.7f);  // live, not at the next start
  Tap("btnMusicDown", 9);                   // stops at silence
  EXPECT_EQ(Prefs::GetInt("cMusic", -1), 0);
  Tap("btnMusicUp", 12);  // and at full volume
  EXPECT_EQ(Prefs::GetInt("cMusic", -1), 10);
  Tap("btnMusicDown", 5);

  // Back on the start screen; the next start of the music reads the stored value.
  Click("btnBack");
  EXPECT_FALSE(Shown("PanelSettings"));
  EXPECT_TRUE(Shown("PanelStart"));
  world->LoadScene("arena");
  world->Step();
  EXPECT_FLOAT_EQ(FindObjectOfType<MusicPlayer>()->a->volume, 0.5f);
}

TEST_F(SettingsTest, EffectsVolumeScalesEveryEffectAndIsKeptOutsideTheStoredSettings) {
  Launch();
  AudioSystem& audio = world->engine().GetSystem<AudioSystem>();
  Click("btnSettings");
  Tap("btnEffectsDown", 4);
  EXPECT_EQ(TextOf("labelEffects"), "6");
  EXPECT_FLOAT_EQ(audio.groupGain(AudioMixGroup::Effects), 0.6f);
  EXPECT_FLOAT_EQ(audio.groupGain(AudioMixGroup::Music), 1.0f);
  EXPECT_FALSE(Prefs::HasKey("effectsVolume"));  // a new career must not reset it
  std::ifstream file(ConfigFile::PathOf(SettingsScreen::kPreferencesFile));
  std::string line;
  std::getline(file, line);
  EXPECT_EQ(line, "effectsVolume=6");
  // The next run starts with it.
  Launch();
  EXPECT_FLOAT_EQ(world->engine().GetSystem<AudioSystem>().groupGain(AudioMixGroup::Effects), 0.6f);
}

TEST_F(SettingsTest, ReachedFromThePauseScreenAndBackToIt) {
  Launch();
  Click("btnStart");
  EXPECT_FALSE(Shown("btnSettings"));  // not over the game
  Click("btnPause");
  Click("btnSettings");
  EXPECT_FALSE(Shown("PanelPause"));
  ASSERT_TRUE(Shown("PanelSettings"));
  EXPECT_EQ(TextOf("btnFullscreen"), "Fullscreen: Off");  // headless: no window to fill the screen
  Click("btnFullscreen");
  EXPECT_EQ(TextOf("btnFullscreen"), "Fullscreen: Off");
  // Esc leaves the settings for the pause screen, a second Esc continues the game.
  TapKey(KeyCode::Escape);
  EXPECT_TRUE(Shown("PanelPause"));
  EXPECT_FALSE(Shown("PanelSettings"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  TapKey(KeyCode::Escape);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SettingsTest, LanguageDoesWhatTheLanguageButtonDoes) {
  Launch();
  Click("btnSettings");
  EXPECT_EQ(TextOf("btnLanguage"), "中文");
  Click("btnLanguage");
  EXPECT_EQ(Prefs::GetInt("cgl", -1), 1);
  EXPECT_EQ(GuiManager::cgl, 1);
  EXPECT_EQ(TextOf("btnLanguage"), "English");
  EXPECT_EQ(TextOf("btnBack"), "返回");
  EXPECT_TRUE(Shown("btnEng"));  // the language button itself switched too
  Click("btnLanguage");
  EXPECT_EQ(Prefs::GetInt("cgl", -1), 0);
  EXPECT_EQ(TextOf("btnBack"), "Back");
}

TEST_F(SettingsTest, EscOnTheStartScreenAsksBeforeQuitting) {
  Launch();
  TapKey(KeyCode::Escape);
  ASSERT_TRUE(Shown("PanelQuit"));
  EXPECT_FALSE(Shown("PanelStart"));
  EXPECT_FALSE(world->engine().quitRequested());
  Click("btnQuitNo");
  EXPECT_TRUE(Shown("PanelStart"));
  EXPECT_FALSE(Shown("PanelQuit"));
  EXPECT_FALSE(world->engine().quitRequested());
  Click("btnQuit");
  Click("btnQuitYes");
  EXPECT_TRUE(world->engine().quitRequested());
}

}  // namespace
}  // namespace gw::testing
