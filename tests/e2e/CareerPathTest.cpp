// The career as a player takes it, through the real widgets: the title card, the main menu, the
// garage's car choice carried into an arcade session, and a mission driven through its gate.
#include "SessionFixture.h"

#include "missions/Gate.h"
#include "missions/MissionManager.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/Prefs.h"
#include "session/GameBalance.h"
#include "session/PlayerData.h"

namespace gw::testing {
namespace {

class CareerPathTest : public SessionTest {
 protected:
  void Boot() {
    world = std::make_unique<World>();
    world->LoadScene("boot");
    world->Step();
    EXPECT_EQ(scene(), "boot");
    world->RunSeconds(2);  // the title card's moment
    ASSERT_EQ(scene(), "menu");
  }
  std::string scene() const { return world->scene().info().name; }
  // Clicks a button that leaves the scene, and lets the next one start.
  void ClickTo(const std::string& button, const std::string& next) {
    Click(button);
    world->Step();
    ASSERT_EQ(scene(), next) << "after " << button;
  }
  void TearDown() override { ScriptedInput::ReleaseAll(); }
};

TEST_F(CareerPathTest, GarageChoiceCarriesIntoArcadeThenAMissionMovesOn) {
  Boot();
  EXPECT_EQ(world->scene().info().buildIndex, 1);
  ClickTo("btnGarage", "garage");
  EXPECT_EQ(TextOf("labelCar"), "Car 1");
  Click("btnNext");
  EXPECT_EQ(TextOf("labelCar"), "Car 2");
  EXPECT_EQ(TextOf("labelStats"), "Health 150   Power 14.3");
  EXPECT_EQ(PlayerData::PlayerCCar(), 1);
  ClickTo("btnBack", "menu");

  // Arcade: the arena's own start screen, and the car fitted is car 2 with its table health.
  ClickTo("btnArcade", "arena");
  EXPECT_TRUE(Shown("PanelStart"));
  EXPECT_TRUE(Shown("btnMenu"));
  Click("btnStart");
  GameBalance* balance = world->scene().FindObjectOfType<GameBalance>();
  ASSERT_NE(balance, nullptr);
  EXPECT_FLOAT_EQ(car().health, static_cast<float>(balance->car2.startHealth));
  EXPECT_FLOAT_EQ(car().currentHealth, static_cast<float>(balance->car2.startHealth));

  // Out through the pause screen's main menu to the start screen, and from there to the menu.
  Click("btnPause");
  Click("btnPMainMenu");
  world->Step();
  // The interstitial shows only once one has loaded (half a second after the ads start).
  if (ads().fullScreenOnScreen()) CloseInterstitial();
  ASSERT_TRUE(Shown("PanelStart"));
  ClickTo("btnMenu", "menu");

  // Missions: the stored mission is shown and the session is under way at once.
  ClickTo("btnMissions", "missions");
  EXPECT_EQ(TextOf("labelMission"), "Mission 1");
  EXPECT_TRUE(Shown("Mission_1"));
  EXPECT_FALSE(Shown("Mission_2"));
  EXPECT_TRUE(Shown("PanelGame"));
  Gate* gate = Find("Mission_1")->GetComponentInChildren<Gate>();
  ASSERT_NE(gate, nullptr);
  Transform* gateBody = gate->gTransform.get();
  ASSERT_NE(gateBody, nullptr);
  const Vec3 closed = gateBody->position();
  world->RunSeconds(1.2);  // the car stands on the start point for its short stop
  Entity& player = car().entity();
  EXPECT_NEAR(player.transform().position().x, 20, 0.5);

  ScriptedInput::PressKey(KeyCode::W);
  float gateOpened = 0;
  bool passedGate = false;
  for (int frame = 0; frame < 60 * 20 && PlayerData::CMission() == 1; ++frame) {
    world->Step();
    if (Transform* body = gate->gTransform.get()) gateOpened = std::max(gateOpened, glm::length(body->position() - closed));
    passedGate = passedGate || player.transform().position().x < 3;
  }
  ScriptedInput::ReleaseKey(KeyCode::W);
  EXPECT_TRUE(passedGate) << "the car at x " << player.transform().position().x;
  EXPECT_GT(gateOpened, 10) << "the gate slid out of the way";
  ASSERT_EQ(PlayerData::CMission(), 2) << "the car at " << player.transform().position().x << ", "
                                       << player.transform().position().z;
  world->Step();
  EXPECT_EQ(TextOf("labelMission"), "Mission 2");
  EXPECT_TRUE(Shown("Mission_2"));
  EXPECT_FALSE(Shown("Mission_1"));
  EXPECT_EQ(MissionManager::instance->cMissionId, 2);

  // The restart button rebuilds mission 2 and puts the car back.
  player.transform().SetPosition(Vec3(-40, 0.7f, -62));
  Click("btnMissionRestart");
  world->Step(3);
  EXPECT_NEAR(player.transform().position().x, 20, 0.5);
  EXPECT_TRUE(Shown("Mission_2"));
  int copies = 0;
  for (Transform* t : Find("Missions")->transform().children()) copies += t->entity().name == "Mission_2";
  EXPECT_EQ(copies, 1) << "the rebuilt mission replaces the old one";
}

TEST_F(CareerPathTest, MenuSpeaksTheStoredLanguageAndSwitchesIt) {
  Boot();
  EXPECT_EQ(TextOf("btnArcade"), "Arcade");
  EXPECT_TRUE(Shown("btnCn"));
  Click("btnCn");
  EXPECT_EQ(TextOf("btnArcade"), "街机");
  EXPECT_EQ(Prefs::GetInt("cgl", -1), 1);
  EXPECT_TRUE(Shown("btnEng"));
  ClickTo("btnShowroom", "showroom");
  EXPECT_EQ(TextOf("btnBack"), "返回");
  ClickTo("btnBack", "menu");
  EXPECT_EQ(TextOf("btnMissions"), "任务");
}

}  // namespace
}  // namespace gw::testing
