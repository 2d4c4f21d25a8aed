// Scenes and templates from JSON: building, references, templates, and whole-or-nothing errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Probe.h"
#include "platform/data/Assets.h"
#include "platform/data/SceneLoader.h"
#include "support/World.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own assets folder and a World that reads from it. The build list and the Gun
// template are written before the world is made; tests add further scenes and templates afterwards
// and load them by name.
class SceneData : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTypes<Probe>();
    // The process id and the test name keep apart tests that run at the same time.
    dir = fs::temp_directory_path() / ("gw_scenes_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An ofstream creates no folders, so without these two Write would fail silently and leave no
    // file.
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    Write("scenes/build.json", R"({"scenes": ["menu", "level"]})");
    // Inside a template a reference path starts below the root, so the child is plain "Muzzle"; a
    // scene reaches the same child of an instance as "LeftGun/Muzzle".
    Write("templates/Gun.json", R"({"name": "Gun", "components": [{"type": "Probe", "id": "gun", "other": "Muzzle"}],
      "children": [{"name": "Muzzle", "position": [0, 0, 1]}]})");
    world = std::make_unique<World>(WorldOptions{.assetsDir = dir.string()});
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Loads text that must fail; returns the error text.
  std::string LoadError(const std::string& json) {
    // Only DataError counts as a proper refusal. An exception of another type passes through and
    // fails the test.
    try {
      world->LoadSceneText(json, "bad.json");
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir;
  std::unique_ptr<World> world;
};

TEST_F(SceneData, BuildsEntitiesFieldsAndReferences) {
  // Car refers to Target, which comes later in the text, so a reference cannot be bound while its
  // own entity is being built. The two Probes also cover both ways to give fields: beside "type",
  // or inside "fields".
  world->LoadSceneText(R"({"entities": [
    {"name": "Car", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Probe", "id": "car", "other": "Car/Body", "others": ["Car", "Target"]}],
     "children": [{"name": "Body", "active": false, "static": true}]},
    {"name": "Target", "components": [{"type": "Probe", "fields": {"id": "reserved-names-go-here"}}]}]})");
  EXPECT_EQ(FindActiveEntity("Target")->GetComponent<Probe>()->id, "reserved-names-go-here");
  Entity* car = FindActiveEntity("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->tag, "Player");
  EXPECT_EQ(car->layer(), 8);
  // A yaw of 90 turns forward from +Z to +X, hence x is 1.
  EXPECT_NEAR(car->transform().forward().x, 1.0f, 1e-5f);
  auto* p = car->GetComponent<Probe>();
  EXPECT_EQ(p->id, "car");
  ASSERT_TRUE(p->other);
  EXPECT_EQ(p->other->name, "Body");
  EXPECT_FALSE(p->other->activeSelf());
  EXPECT_TRUE(p->other->isStatic);
  EXPECT_EQ(p->others[1]->name, "Target");
}

TEST_F(SceneData, TemplateInstancesWithOverridesAndReferencesIntoTheClone) {
  // The path "." means the root of the instance, whose id changes from "gun" to "left". The
  // Probe's "other" is not overridden, so it has to come from the template.
  world->LoadSceneText(R"({"entities": [
    {"template": "Gun", "name": "LeftGun", "position": [5, 0, 0],
     "overrides": [{"path": ".", "component": "Probe", "fields": {"id": "left"}}]},
    {"name": "Holder", "components": [{"type": "Probe", "id": "holder", "other": "LeftGun/Muzzle"}]}]})");
  Entity* gun = FindActiveEntity("LeftGun");
  ASSERT_NE(gun, nullptr);
  auto* p = gun->GetComponent<Probe>();
  EXPECT_EQ(p->id, "left");
  // The template's own reference points at the instance's child, not the template's.
  ASSERT_TRUE(p->other);
  EXPECT_EQ(&p->other->transform().parent()->entity(), gun);
  // The gun stands unrotated at (5, 0, 0) and Muzzle is offset by (0, 0, 1), so the world position
  // has z 1.
  EXPECT_NEAR(p->other->transform().position().z, 1.0f, 1e-5f);
  EXPECT_EQ(FindActiveEntity("Holder")->GetComponent<Probe>()->other.get(), p->other.get());
  // Templates themselves are never live.
  EXPECT_EQ(FindObjectsOfType<Probe>(true).size(), 2u);
}

TEST_F(SceneData, ErrorsNameFilePathAndProblemAndLeaveNothingBehind) {
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"entities": [{"name": "a", "components": [{"type": "Nope"}]}]})",
       "bad.json: $.entities[1].components[0].type: unknown component \"Nope\""},
      {R"({"entities": [{"name": "a", "components": [{"type": "Probe", "idd": "x"}]}]})",
       "bad.json: $.entities[1].components[0].idd: unknown field \"idd\" of Probe"},
      {R"({"entities": [{"name": "a", "components": [{"type": "Probe", "id": 5}]}]})",
       "bad.json: $.entities[1].components[0].id: expected a text, found number"},
      {R"({"entities": [{"name": "a", "components": [{"type": "Probe", "other": "Missing/Thing"}]}]})",
       "bad.json: $.entities[1].components[0].other: no entity \"Missing/Thing\" in this file"},
      {R"({"entities": [{"name": "a", "position": [1, 2]}]})", "bad.json: $.entities[1].position: expected 3 numbers"},
      {R"({"entities": [{"name": "a", "colour": 1}]})", "bad.json: $.entities[1].colour: unknown entity key"},
      {R"({"entities": [{"name": "p", "children": [{"name": "q", "children": [{"name": "r"}]}]}, {"name": "a", "colour": 1}]})",
       "bad.json: $.entities[2].colour: unknown entity key"},
      {R"({"entities": [{"template": "NoSuch"}]})", "template \"NoSuch\" cannot be loaded"},
      {R"({"entities": [)", "bad.json: not valid JSON"},
  };
  // Every bad text is loaded behind a good entity, so a loader that kept what it had built before
  // the error would raise the entity count.
  for (auto& c : cases) {
    size_t before = world->scene().entityCount();
    // Dropping 14 characters removes the case's own {"entities": [ so that its entities follow
    // "ok", which takes index 0. The first entity of a case is thus reported as entities[1]. With
    // "p" before it, "a" is entities[2], as the nested "q" and "r" do not count. The last case has
    // nothing left after the cut, and the text stays unclosed.
    std::string err = LoadError(std::string(R"({"entities": [{"name": "ok", "components": [{"type": "Probe"}]}, )") +
                                (std::string(c.json).substr(14)));
    // A search rather than an equality test, since some expected texts are just part of the
    // message.
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err;
    EXPECT_EQ(world->scene().entityCount(), before) << c.json;
  }
}

// A contains B and B contains A, so expanding them without a check would never end. The message
// lists the chain up to the repeated name.
TEST_F(SceneData, TemplateCyclesAreErrors) {
  Write("templates/A.json", R"({"name": "A", "children": [{"template": "B"}]})");
  Write("templates/B.json", R"({"name": "B", "children": [{"template": "A"}]})");
  std::string err = LoadError(R"({"entities": [{"template": "A"}]})");
  EXPECT_NE(err.find("template cycle: A -> B -> A"), std::string::npos) << err;
}

TEST_F(SceneData, SceneLoadsByNameKeepSurvivorsAndNotify) {
  Write("scenes/menu.json", R"({"entities": [{"name": "Keep"}, {"name": "Drop"}]})");
  Write("scenes/level.json", R"({"entities": [{"name": "LevelThing"}]})");
  std::vector<int> loaded;
  // Added before the first load so that the list starts with menu. The index is the scene's place
  // in build.json: menu 0, level 1.
  world->engine().AddSceneLoadedListener([&](const SceneInfo& s) { loaded.push_back(s.buildIndex); });
  world->LoadScene("menu");
  DontDestroyOnLoad(FindActiveEntity("Keep"));
  // A Ref can be tested after its entity is destroyed, where a plain pointer would dangle.
  Ref<Entity> drop(FindActiveEntity("Drop"));
  SceneManager::LoadScene("level");
  EXPECT_TRUE(drop);  // the load waits for the end of the frame
  // The frame ends inside this step, and the waiting load runs: Drop goes, while Keep survives
  // because it was marked.
  world->Step(1);
  EXPECT_FALSE(drop);
  EXPECT_NE(FindActiveEntity("Keep"), nullptr);
  EXPECT_NE(FindActiveEntity("LevelThing"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "level");
  SceneManager::LoadScene(SceneManager::GetActiveScene().name);  // reload
  world->Step(1);
  // One entry per completed load: menu, level, then level again, so a reload notifies too.
  EXPECT_EQ(loaded, (std::vector<int>{0, 1, 1}));
}

TEST_F(SceneData, ABadSceneFileLeavesTheCurrentSceneAsItWas) {
  // Declares the error this test causes on purpose, before anything can log it.
  world->ExpectErrors({"unknown component \"Nope\""});
  Write("scenes/menu.json", R"({"entities": [{"name": "Here"}]})");
  Write("scenes/level.json", R"({"entities": [{"name": "x", "components": [{"type": "Nope"}]}]})");
  world->LoadScene("menu");
  LogCapture cap;
  Log::SetQuiet(true);
  SceneManager::LoadScene("level");
  // The load is only requested above and fails in here, so the failure shows up in the log and not
  // as an exception to the caller.
  world->Step(1);
  Log::SetQuiet(false);
  EXPECT_NE(FindActiveEntity("Here"), nullptr);
  EXPECT_TRUE(cap.Contains("scene \"level\" not loaded"));
  // The active scene's name must stay in step with its entities: neither moves on when the load
  // fails.
  EXPECT_EQ(SceneManager::GetActiveScene().name, "menu");
}

// Names from data files and the command line stay names: none of them reaches a file outside
// the assets folders, whatever it holds.
TEST_F(SceneData, NamesThatAreReallyPathsAreRefused) {
  Write("scenes/menu.json", R"({"entities": [{"name": "Here"}]})");
  // This file really exists and is valid, so "../secret" would load it if the name were simply
  // joined to the scenes folder.
  Write("secret.json", R"({"entities": [{"name": "Outside"}]})");  // beside scenes/, not in it
  world->LoadScene("menu");
  for (const char* name : {"../secret", "/etc/passwd", ".hidden", "sub/menu", "..\\secret", ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(world->engine().LoadSceneNow(name), DataError);
    // Asking whether a template exists answers false for such a name, while fetching it throws.
    EXPECT_FALSE(world->engine().assets().HasTemplate(name));
    EXPECT_THROW(world->engine().assets().FindTemplate(name), DataError);
  }
  EXPECT_NE(FindActiveEntity("Here"), nullptr);
  EXPECT_EQ(FindActiveEntity("Outside"), nullptr);
  // One ".." leaves textures and the second leaves the assets folder itself, so a harmless first
  // part does not help.
  EXPECT_THROW(world->engine().assets().Resolve("textures/../../secret.json"), DataError);
  EXPECT_THROW(world->engine().assets().Resolve("/etc/passwd"), DataError);
  // Resolve judges the path alone: no textures folder was made here, and the extra dot in the file
  // name is allowed.
  EXPECT_NO_THROW(world->engine().assets().Resolve("textures/a.b.png"));
}

}  // namespace
}  // namespace gw::testing
