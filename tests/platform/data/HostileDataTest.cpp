// Loaders against files made to break them: numbers beyond every range, nesting without end, bad
// build lists. Each must end in one error naming the file, the JSON path and the problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/animation/AnimatorController.h"
#include "platform/core/DataNode.h"
#include "platform/data/JsonDocument.h"
#include "support/World.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

std::string SceneError(World& world, const std::string& json) {
  try {
    world.LoadSceneText(json, "bad.json");
  } catch (const DataError& e) {
    return e.what();
  }
  return "(loaded)";
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(HostileData, NumbersOutOfRangeAreErrorsNotAborts) {
  World world;
  struct Case {
    const char* entity;
    const char* expect;
  } cases[] = {
      // Beyond double range: the JSON library refuses it with an exception of its own kind.
      {R"({"name": "a", "layer": 1e400})",
       "bad.json: $.entities[0].layer: a value the game cannot hold (number overflow parsing '1e400')"},
      {R"({"name": "a", "position": [1, -1e400, 0]})", "bad.json: $.entities[0].position[1]: a value the game cannot hold"},
      {R"({"name": "a", "layer": 1e300})", "bad.json: $.entities[0].layer: 1e+300 is out of range for an integer"},
      {R"({"name": "a", "layer": -3e9})", "bad.json: $.entities[0].layer: -3000000000.0 is out of range for an integer"},
      {R"({"name": "a", "layer": 18446744073709551615})",
       "bad.json: $.entities[0].layer: 18446744073709551615 is out of range for an integer"},
      {R"({"name": "a", "layer": 9223372036854775807})", "$.entities[0].layer: 9223372036854775807 is out of range"},
      {R"({"name": "a", "layer": 2.5})", "bad.json: $.entities[0].layer: expected a whole number, found 2.5"},
      {R"({"name": "a", "position": [0, 1e39, 0]})", "bad.json: $.entities[0].position[1]: 1e+39 is out of range for a float"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity);
    std::string err = SceneError(world, std::string(R"({"entities": [)") + c.entity + "]}");
    EXPECT_NE(err.find(c.expect), std::string::npos) << "got: " << err;
  }
  EXPECT_EQ(world.scene().entityCount(), 0u);
}

TEST(HostileData, AbsentMembersAndDeepNodesNameTheirPath) {
  World world;
  std::string err = SceneError(world, R"({"entities": [{"name": "a", "children": [{"name": "b",
      "components": [{"type": "Transform"}, {"enabled": true}]}]}]})");
  EXPECT_NE(err.find("bad.json: $.entities[0].children[0].components[1]: a component needs a \"type\""), std::string::npos)
      << err;
}

// Every level of nesting costs the loaders stack; past the limit a file is refused before any of
// them reads it, and a node that far down is named by its path.
TEST(HostileData, NestingDeeperThanTheLimitIsRefused) {
  World world;
  const int limit = JsonDocument::kMaxDepth;
  EXPECT_NO_THROW(JsonDocument(Nested(limit), "ok.json"));
  try {
    JsonDocument(R"({"a": )" + Nested(limit) + "}", "deep.json");
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    std::string what = e.what();
    EXPECT_EQ(what.rfind("deep.json: $.a[0][0]", 0), 0u) << what;
    EXPECT_NE(what.find("nested deeper than 64 levels"), std::string::npos) << what;
  }
  // Deep enough to overflow the stack of any recursive reader; built and refused in moments.
  for (const std::string& text : {Nested(200000), std::string(R"({"entities": [)") + Nested(100000) + "]}"}) {
    std::string err = SceneError(world, text);
    EXPECT_NE(err.find("nested deeper than 64 levels"), std::string::npos) << err.substr(0, 200);
  }
  // An entity tree as deep as the limit allows still loads.
  std::string tree = R"({"name": "leaf"})";
  for (int i = 0; i < limit / 2 - 2; ++i) tree = R"({"name": "n", "children": [)" + tree + "]}";
  EXPECT_NO_THROW(world.LoadSceneText(R"({"entities": [)" + tree + "]}"));
  EXPECT_NE(FindActiveEntity("leaf"), nullptr);
}

TEST(HostileData, AnimatorControllersGoThroughTheSameEdge) {
  World world;
  for (const char* text : {R"({"states": [{"name": "Idle", "duration": 1e400}]})", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                                                                   "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]"}) {
    SCOPED_TRACE(text);
    try {
      AnimatorController::ParseText(text, "bad.json");
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("bad.json", 0), 0u) << e.what();
    }
  }
}

class BuildList : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gw_build_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "scenes");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The scene list an engine reads from `text` (none written if null), and the error lines.
  std::vector<std::string> Read(const char* text, const char* error, LogCapture*& cap) {
    if (text) std::ofstream(dir / "scenes/build.json") << text;
    world = std::make_unique<World>(WorldOptions{.assetsDir = dir.string()});
    if (*error) world->ExpectErrors({"scene list not read"});
    capture = std::make_unique<LogCapture>();
    cap = capture.get();
    Log::SetQuiet(true);
    auto list = world->engine().buildScenes();
    Log::SetQuiet(false);
    return list;
  }
  fs::path dir;
  std::unique_ptr<World> world;
  std::unique_ptr<LogCapture> capture;
};

TEST_F(BuildList, ReadWholeOrNotAtAll) {
  struct Case {
    const char* text;
    std::vector<std::string> scenes;
    const char* error;  // empty: no error line
  } cases[] = {
      {R"({"scenes": ["menu", "level"]})", {"menu", "level"}, ""},
      {nullptr, {}, ""},
      {R"({"scenes": ["menu", 5, "level"]})", {}, "build.json: $.scenes[1]: expected a text, found number"},
      {R"({"scenes": ["menu", "../secret"]})", {}, "build.json: $.scenes[1]: \"../secret\" is not a scene name"},
      {R"({"scenes": ["menu", "menu"]})", {}, "build.json: $.scenes[1]: scene \"menu\" is listed twice"},
      {R"({"scenes": "menu"})", {}, "build.json: $.scenes: \"scenes\" must be a list"},
      {R"({"scene": ["menu"]})", {}, "build.json: $.scene: unknown key \"scene\""},
      {R"({"scenes": ["menu", 1e400]})", {}, "build.json: $.scenes[1]: a value the game cannot hold"},
      {R"({"scenes": ["menu")", {}, "build.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    fs::remove(dir / "scenes/build.json");
    LogCapture* cap = nullptr;
    EXPECT_EQ(Read(c.text, c.error, cap), c.scenes);
    if (*c.error) {
      ASSERT_EQ(cap->ErrorCount(), 1);
      EXPECT_NE(cap->lines()[0].text.find(c.error), std::string::npos) << cap->lines()[0].text;
    } else {
      EXPECT_EQ(cap->ErrorCount(), 0);
    }
    capture.reset();
    world.reset();
  }
}

}  // namespace
}  // namespace gw::testing
