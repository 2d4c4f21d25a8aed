// The mission manager's missions, on a small scene of its own and on the real mission level.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/MusicPlayer.h"
#include "camera/CarCamera.h"
#include "platform/audio/AudioSource.h"
#include "combat/PlayerHealth.h"
#include "missions/MissionManager.h"
#include "missions/MissionScreen.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "session/GameManager.h"
#include "session/PlayerData.h"
#include "game/career/CareerFixture.h"
#include "vehicle/VehicleController.h"

namespace gw::testing {
namespace {

// A level with the manager and mission entities under "Missions", each with its box collider.
std::string MissionsScene(std::initializer_list<const char*> names) {
  std::string children;
  for (const char* n : names) {
    if (!children.empty()) children += ",";
    // The name goes into the JSON text unescaped, so it must hold no quotes or backslashes.
    children += std::string(R"({"name": ")") + n + R"(", "components": [{"type": "BoxCollider", "isTrigger": true}]})";
  }
  return R"({"entities": [{"name": "Level", "components": [{"type": "MissionManager"}]},
    {"name": "Missions", "children": [)" + children + "]}]}";
}

// Gives short access to the manager and to missions by name. A scene with a MissionManager must be
// loaded first, because the helpers dereference what they find. missions() needs the parent to be
// active, while mission() searches its children by transform and so also reaches hidden ones,
// which the tests depend on when they check that a mission is off.
class MissionsTest : public CareerTest {
 protected:
  MissionManager& manager() { return *MissionManager::instance; }
  Entity& missions() { return *Find("Missions"); }
  Entity& mission(const std::string& name) { return missions().transform().Find(name)->entity(); }
  bool active(const std::string& name) { return mission(name).activeSelf(); }
};

TEST_F(MissionsTest, HideMissionsExceptSelectsOneAndTheFirstRefreshHidesAll) {
  world->LoadSceneText(MissionsScene({"Mission_1", "Mission_2", "MissionAdditive_1 a", "MissionAdditive_4 b"}));
  // The first call builds both lists, hides the missions and switches off the chosen one's
  // collider; Mission_1 is hidden with its collider still on.
  manager().HideMissionsExcept(2);
  EXPECT_FALSE(active("Mission_1"));
  EXPECT_FALSE(active("MissionAdditive_1 a"));
  EXPECT_FALSE(active("MissionAdditive_4 b"));
  EXPECT_FALSE(active("Mission_2")) << "keeps its activation: hidden by the first refresh";
  EXPECT_FALSE(mission("Mission_2").GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(mission("Mission_1").GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(manager().currentMission.get(), &mission("Mission_2"));
  EXPECT_EQ(manager().cMissionId, 2);
  EXPECT_EQ(manager().sceneMissionsList.size(), 2u);
  EXPECT_EQ(manager().sceneAdditiveMissionsList.size(), 2u);

  // Later refreshes leave the activation alone.
  mission("Mission_2").SetActive(true);
  manager().HideMissionsExcept(2);
  EXPECT_TRUE(active("Mission_2"));
  EXPECT_EQ(manager().sceneMissionsList.size(), 2u) << "the lists are built anew, not appended to";

  // A number no mission has selects none rather than the mission it just hid.
  manager().HideMissionsExcept(7);
  EXPECT_EQ(manager().currentMission.get(), nullptr);
  EXPECT_FALSE(active("Mission_2"));
  manager().RestartMission();  // nothing to restart
  world->Step();

  manager().HideAdditiveMissionsExcept(4);
  EXPECT_EQ(manager().currentMission.get(), &mission("MissionAdditive_4 b"));
  EXPECT_FALSE(mission("MissionAdditive_4 b").GetComponent<BoxCollider>()->enabled());
  EXPECT_EQ(manager().cMissionId, 7) << "the additive selection leaves the mission number";
}

TEST_F(MissionsTest, ShowAllMissionsOpensAtMostThreeOpenAdditiveMissionsAndTheStoredOne) {
  // With 2 and 3 completed, 1, 4 and 5 are the open ones and all three show. With none completed
  // the first three fill the limit, so 4 and 5 stay hidden. With all five completed none is left
  // to show.
  struct Case {
    std::vector<int> completed;
    std::vector<bool> shown;  // additive 1 to 5
  } cases[] = {{{2, 3}, {true, false, false, true, true}},
               {{}, {true, true, true, false, false}},
               {{1, 2, 3, 4, 5}, {false, false, false, false, false}}};
  for (const Case& c : cases) {
    world.reset();  // one engine at a time
    world = std::make_unique<World>();
    world->LoadSceneText(MissionsScene({"Mission_1", "Mission_2", "MissionAdditive_1 a", "MissionAdditive_2 a",
                                        "MissionAdditive_3 a", "MissionAdditive_4 a", "MissionAdditive_5 a"}));
    // Completions must not carry over from the case before: the second case expects 2 and 3 to be
    // open again, which holds because each case runs in a new world.
    for (int n : c.completed) PlayerData::SaveMissionAdditive(n);
    // The stored mission is 2 while the manager is told 1, so the checks below can tell which
    // number ShowAllMissions goes by: it opens Mission_2 and leaves Mission_1 hidden.
    PlayerData::SetCMission(2);
    manager().HideMissionsExcept(1);
    manager().ShowAllMissions();
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(active("MissionAdditive_" + std::to_string(n) + " a"), c.shown[static_cast<std::size_t>(n - 1)]) << n;
    EXPECT_TRUE(active("Mission_2"));
    EXPECT_FALSE(active("Mission_1"));
  }
}

TEST_F(MissionsTest, ALevelWithoutMissionsDoesNothing) {
  world->LoadSceneText(R"({"entities": [{"name": "Level", "components": [{"type": "MissionManager"}]}]})");
  world->ExpectErrors({"no active entity named \"Missions\""});
  manager().HideMissionsExcept(1);
  manager().ShowAllMissions();
  manager().RestartMission();
  MissionManager::RestartPlayer();  // no car, no start point, no health
  // RestartPlayer holds the car for one second; 70 frames at 60 a second run past its end, so the
  // delayed part also meets a level with no car.
  world->Step(70);
  EXPECT_TRUE(manager().sceneMissionsList.empty());
  EXPECT_EQ(manager().currentMission.get(), nullptr);
}

// The real mission level, started at once as the menu's Missions button does.
class MissionLevelTest : public MissionsTest {
 protected:
  void StartLevel() {
    // Set before the load, so that the level already finds it when it starts.
    GameManager::startGame = true;
    world->LoadScene("missions");
    world->Step(2);
  }
  Entity& car() { return *GameManager::myGameManager->playerGo; }
};

TEST_F(MissionLevelTest, RestartMissionRebuildsTheMissionFromItsTemplate) {
  StartLevel();
  EXPECT_EQ(manager().cMissionId, 1);
  Entity* old = manager().currentMission.get();
  ASSERT_NE(old, nullptr);
  manager().RestartMission();
  std::vector<Entity*> named;
  // Children are listed in order and the clone comes after the mission it replaces, so named[1] is
  // the new one. The exact match also shows that the clone bears the plain name, without a suffix.
  for (Transform* t : missions().transform().children())
    if (t->entity().name == "Mission_1") named.push_back(&t->entity());
  ASSERT_EQ(named.size(), 2u) << "the clone sits beside the old one, which is left as it was";
  EXPECT_TRUE(named[1]->activeSelf());
  EXPECT_EQ(named[1]->transform().position(), old->transform().position());

  // Past the templates there is nothing to rebuild from.
  world->ExpectErrors({"no template for mission 9"});
  // Without an entity of that number HideMissionsExcept would select nothing, and RestartMission
  // would have no current mission to look up a template for.
  world->scene().CreateEntity("Mission_9", &missions().transform());
  manager().HideMissionsExcept(9);
  manager().RestartMission();
}

TEST_F(MissionLevelTest, RestartPlayerPutsTheCarBackHealsItAndHoldsItForOneSecond) {
  StartLevel();
  PlayerHealth& health = *PlayerHealth::instance();
  world->RunSeconds(1.5);
  Entity& c = car();
  c.transform().SetPosition(Vec3(-40, 0.7f, -62));
  health.health = 400;
  health.currentHealth = 150;
  MissionManager::RestartPlayer();
  EXPECT_FLOAT_EQ(health.currentHealth, 400);
  EXPECT_NEAR(c.transform().position().x, 20, 1e-3);
  VehicleController& vc = *c.GetComponent<VehicleController>();
  EXPECT_FALSE(vc.vehicleIsActive);
  // Even paused (time scale near 0) the hold ends after one second of real time.
  Time::SetTimeScale(0.0001f);
  // 59 frames are 0.983 s and the two after them make 1.017 s, so the checks stand on either side
  // of the second. In scaled time the 61 frames would come to about 0.0001 s.
  world->Step(59);
  EXPECT_FALSE(vc.vehicleIsActive);
  EXPECT_NEAR(glm::length(c.GetComponent<Rigidbody>()->velocity()), 0, 1e-3);
  world->Step(2);
  EXPECT_TRUE(vc.vehicleIsActive);
  Time::SetTimeScale(1);
}

TEST_F(MissionLevelTest, OnlyACar4GetsTheManagersCameraDistances) {
  for (const char* name : {"PlayerCar3", "PlayerCar4"}) {
    world.reset();  // one engine at a time
    world = std::make_unique<World>();
    StartLevel();
    car().name = name;
    // Name and distance are set before OnEnable1, which goes by both: with PlayerCar4 the camera
    // gets 11, with PlayerCar3 it stays at 8.17.
    manager().distance = 11;
    manager().OnEnable1();
    CarCamera* cam = world->scene().FindObjectOfType<CarCamera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->distance, std::string(name) == "PlayerCar4" ? 11 : 8.17f) << name;
  }
}

TEST_F(MissionLevelTest, TheBonusObjectiveStoresItsAdditiveMissionAndOnlyTheCurrentMissionCounts) {
  StartLevel();
  world->RunSeconds(1.5);
  MissionScreen* screen = world->scene().FindObjectOfType<MissionScreen>();
  ASSERT_NE(screen, nullptr);
  screen->Complete(mission("Mission_2"));  // not the current mission: nothing moves on
  EXPECT_EQ(PlayerData::CMission(), 1);

  // The car driven (put) into the bonus objective.
  car().transform().SetPosition(Vec3(56, 0.7f, -62));
  // Setting the position alone stores nothing; the frames that follow let the level notice the car
  // inside the objective.
  world->Step(5);
  EXPECT_EQ(PlayerData::GetMissionAdditive(1), 1);
  EXPECT_FALSE(active("MissionAdditive_1 (bonus)"));
  EXPECT_EQ(PlayerData::CMission(), 1);
  // Done for good: the next load leaves it hidden.
  world->LoadScene("missions");
  world->Step(2);
  EXPECT_FALSE(active("MissionAdditive_1 (bonus)"));
}

TEST_F(MissionLevelTest, AStoredMissionTheLevelLacksStartsFromTheFirst) {
  // Stored before the level starts, since the fall back to 1 happens during the start; the stored
  // number itself is overwritten, not just ignored.
  PlayerData::SetCMission(12);
  StartLevel();
  EXPECT_EQ(PlayerData::CMission(), 1);
  EXPECT_TRUE(active("Mission_1"));
  EXPECT_TRUE(active("MissionAdditive_1 (bonus)"));
  EXPECT_FALSE(active("Mission_2"));
  // The music is the mission playlist's.
  world->RunSeconds(1.5);
  MusicPlayer* music = world->scene().FindObjectOfType<MusicPlayer>();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->a);
  const auto& clips = music->missionMusicClips;
  // Any clip of the playlist will do, as the test does not fix which one is chosen.
  EXPECT_NE(std::find(clips.begin(), clips.end(), music->a->clip), clips.end());
}

}  // namespace
}  // namespace gw::testing
