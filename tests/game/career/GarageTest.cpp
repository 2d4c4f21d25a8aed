// The upgrade panel, the garage screen, the menu music and the camera-facing mesh.
#include <gtest/gtest.h>

#include "audio/MenuAudio.h"
#include "garage/GarageScreen.h"
#include "garage/UpgradePanel.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "scenery/CameraFacingMesh.h"
#include "session/PlayerData.h"
#include "game/career/CareerFixture.h"

namespace gw::testing {
namespace {

// Checks the garage screen and its upgrade panels on the garage scene, then the menu music across
// scene changes and a mesh that follows the camera. The garage tests call LoadGarage first, since
// it fills the screen pointer that the other helpers read. They act through the screen or straight
// on the panel of the car shown, and read the results back from active flags, shader names and
// labels. The last three tests use the plain career fixture and load scenes of their own.
class GarageTest : public CareerTest {
 protected:
  void LoadGarage() {
    world->LoadScene("garage");
    world->Step();
    screen = world->scene().FindObjectOfType<GarageScreen>();
    // ASSERT macros return from the function they stand in and so need a void one; hence the
    // screen goes into a member instead of being returned.
    ASSERT_NE(screen, nullptr);
  }
  UpgradePanel& panel() { return *screen->panels[static_cast<std::size_t>(screen->car)]; }
  Entity& model(int kind, int level) {
    return *panel().upgradesList[static_cast<std::size_t>(kind)].upgLevel[static_cast<std::size_t>(level)];
  }
  std::string shader(int kind, int level) {
    return model(kind, level).GetComponent<MeshRenderer>()->materials().front()->shader()->name;
  }
  GarageScreen* screen = nullptr;
};

TEST_F(GarageTest, UpgradePanelShowsOneLevelAndPreviewsWithTheGlowShader) {
  LoadGarage();
  UpgradePanel& p = panel();
  ASSERT_TRUE(p.setUpgradesList);
  EXPECT_EQ(p.upgradesList[3].upgLevel.size(), 3u);
  EXPECT_EQ(p.upgradesList[0].upgLevel.size(), 4u);
  // The weapon the session fits (index 3) is shown, no other kind.
  EXPECT_TRUE(model(0, 3).activeSelf());
  EXPECT_FALSE(model(2, 0).activeSelf());

  p.SetUpgredeLevel(3, 0);
  EXPECT_TRUE(model(3, 0).activeSelf());
  // The preview takes the place of the fitted level: level 0 goes hidden and level 1 appears with
  // the glow shader, until DisablePreviewUpgrade hides it and gives the old shader back.
  p.SetUpgredeLevelPreview(3, 1);
  EXPECT_FALSE(model(3, 0).activeSelf());
  EXPECT_TRUE(model(3, 1).activeSelf());
  EXPECT_EQ(shader(3, 1), kGlowShaderName);
  p.DisablePreviewUpgrade();
  EXPECT_FALSE(model(3, 1).activeSelf());
  EXPECT_EQ(shader(3, 1), "Mobile/Diffuse");
  EXPECT_FALSE(model(3, 0).activeSelf()) << "stays hidden until the next SetUpgredeLevel";

  p.SetUpgredeLevel(2, 1);
  // Level -1 stands for nothing fitted and hides the level 1 model shown by the line before.
  p.SetUpgredeLevel(2, -1);
  for (int l = 0; l < 3; ++l) EXPECT_FALSE(model(2, l).activeSelf()) << l;
  // The lists are filled once.
  EXPECT_EQ(p.upgradesList[2].upgLevel.size(), 3u);
  // Outside the lists: nothing shown, nothing broken.
  p.SetUpgredeLevelPreview(2, 7);
  p.SetUpgredeLevelPreview(9, 0);
  p.SetUpgredeLevel(9, 0);
  EXPECT_EQ(p.go.get(), nullptr);
}

TEST_F(GarageTest, KindButtonStepsThroughPreviewsAndBack) {
  LoadGarage();
  for (int l = 0; l < 3; ++l) {
    // Each call moves one level on from the last: calls 1, 2 and 3 preview levels 0, 1 and 2,
    // labelled Engine 1 to Engine 3, and the fourth wraps round to the fitted state.
    screen->PreviewKind(1);
    EXPECT_TRUE(model(1, l).activeSelf()) << l;
    EXPECT_EQ(shader(1, l), kGlowShaderName);
    EXPECT_EQ(screen->labelUpgrade->text, "Engine " + std::to_string(l + 1));
  }
  screen->PreviewKind(1);  // back to what is fitted: no engine
  for (int l = 0; l < 3; ++l) EXPECT_FALSE(model(1, l).activeSelf());
  EXPECT_EQ(panel().go.get(), nullptr);
}

TEST_F(GarageTest, ArrowsSelectAndStoreTheCarWithItsBalance) {
  LoadGarage();
  EXPECT_EQ(screen->car, 0);
  EXPECT_EQ(screen->labelStats->text, "Health 100   Power 13.0");
  // The argument is a car index, not a step: 1 shows the second car, labelled Car 2, and the later
  // -1 wraps to index 3 although car 1 was showing, where a step would have given 0.
  screen->ShowCar(1);
  EXPECT_EQ(PlayerData::PlayerCCar(), 1);
  EXPECT_TRUE(screen->panels[1]->entity().activeSelf());
  EXPECT_FALSE(screen->panels[0]->entity().activeSelf());
  EXPECT_EQ(screen->labelCar->text, "Car 2");
  EXPECT_EQ(screen->labelStats->text, "Health 150   Power 14.3");
  screen->ShowCar(-1);  // from the first back to the last
  EXPECT_EQ(screen->car, 3);
  EXPECT_EQ(PlayerData::PlayerCCar(), 3);
}

TEST_F(CareerTest, MenuAudioSurvivesTheMenuScenesAndLeavesForALevel) {
  world->LoadScene("menu");
  world->Step(2);
  Entity* music = Find("mainMusic1");
  ASSERT_NE(music, nullptr);
  AudioSource* source = music->GetComponent<AudioSource>();
  MenuAudio* menuAudio = music->GetComponent<MenuAudio>();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->volume, 1.0f);

  SceneManager::LoadScene("garage");  // brings its own MenuAudio, which gives way
  world->Step(3);
  EXPECT_EQ(Find("mainMusic1"), music);
  EXPECT_EQ(world->scene().FindObjectsOfType<MenuAudio>().size(), 1u);
  EXPECT_EQ(source->clip, menuAudio->garageAudioClip);
  EXPECT_TRUE(source->isPlaying());
  // Restarting the clip would put its time back, so a later time greater than this one shows
  // uninterrupted play.
  float into = source->time();

  SceneManager::LoadScene("showroom");  // the same clip plays on
  world->Step(3);
  EXPECT_GT(source->time(), into);
  SceneManager::LoadScene("menu");
  world->Step(3);
  EXPECT_EQ(source->clip, menuAudio->mainMenuAudioClip);

  SceneManager::LoadScene("arena");
  world->Step(3);
  // Looked up afresh, because the pointers taken above belong to an entity that is gone by now.
  EXPECT_EQ(Find("mainMusic1"), nullptr);
  EXPECT_TRUE(world->scene().FindObjectsOfType<MenuAudio>().empty());
}

TEST_F(CareerTest, MenuAudioVolumeFollowsTheMusicSetting) {
  for (int setting : {10, 5, 0}) {
    // Resetting first matters: assigning the new world directly would construct it while the old
    // one still existed.
    world.reset();
    world = std::make_unique<World>();
    // Stored before the menu loads, so the music starts with it; the setting counts in tenths, 5
    // giving a volume of 0.5.
    PlayerData::SetCMusic(setting);
    world->LoadScene("menu");
    world->Step(2);
    EXPECT_FLOAT_EQ(Find("mainMusic1")->GetComponent<AudioSource>()->volume, setting * 0.1f);
  }
}

TEST_F(CareerTest, CameraFacingMeshTakesTheCamerasOrientation) {
  world->LoadSceneText(R"({"entities": [
    {"name": "Cam", "tag": "MainCamera", "position": [0, 0, -10], "rotation": [10, 15, 0], "components": [{"type": "Camera"}]},
    {"name": "Sparkle", "rotation": [10, 70, -30], "components": [
      {"type": "ParticleSystem", "maxParticles": 5, "emission": {"rateOverTime": 20}},
      {"type": "ParticleSystemRenderer", "renderMode": "Mesh", "mesh": "Quad"},
      {"type": "CameraFacingMesh"}]}]})");
  Entity* e = Find("Sparkle");
  CameraFacingMesh* facing = e->GetComponent<CameraFacingMesh>();
  ParticleSystemRenderer* r = e->GetComponent<ParticleSystemRenderer>();
  ASSERT_TRUE(facing->mesh);
  EXPECT_EQ(r->mesh, facing->mesh) << "the renderer draws the entity's own copy";
  const std::vector<Vec3> original = facing->vertices;
  Camera* cam = Find("Cam")->GetComponent<Camera>();
  for (int frame = 0; frame < 3; ++frame) {
    world->Step(10);
    e->transform().Rotate(Vec3(13, 27, 41));
    world->Step();
    // Drawn with the entity's rotation, each vertex lands where the camera's rotation puts it.
    Quat q = math::LookRotation(cam->transform().forward(), cam->transform().up());
    for (std::size_t i = 0; i < original.size(); ++i) {
      // The mesh has to hold inverse(entity rotation) × camera rotation × original vertex, so that
      // the entity's own rotation cancels out here. Turning the entity in each round shows that
      // this is worked out anew.
      Vec3 drawn = e->transform().rotation() * facing->mesh->vertices()[i];
      Vec3 want = q * original[i];
      EXPECT_NEAR(glm::length(drawn - want), 0, 1e-4) << i;
    }
    EXPECT_EQ(facing->vertices, original) << "the kept positions never change";
  }
}

}  // namespace
}  // namespace gw::testing
