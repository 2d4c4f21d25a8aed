/*
 * Checks how controller JSON is parsed into states, transitions and clips. One test feeds the
 * parser a table of faulty texts and expects a DataError that starts with the source name and
 * mentions the problem. The other parses a sound controller and samples its curve between and
 * beyond the keys.
 */
#include <gtest/gtest.h>

#include "platform/animation/AnimatorController.h"
#include "platform/core/DataNode.h"

namespace gw {
namespace {

// Wraps three raw JSON arrays in a controller whose parameters are fixed as int "a" and trigger
// "d"; the cases that misuse a parameter rely on those types.
std::string With(const std::string& states, const std::string& transitions, const std::string& clips) {
  return R"({"parameters": [{"name": "a", "type": "int"}, {"name": "d", "type": "trigger"}], "states": )" + states +
         R"(, "transitions": )" + transitions + R"(, "clips": )" + clips + "}";
}

TEST(AnimatorControllerTest, BadControllersNameThePlaceAndTheProblem) {
  // State A plays clip C, so a case that brings its own clips keeps that name, leaving the
  // intended fault as the one to report.
  const std::string okStates = R"([{"name": "A", "clip": "C"}, {"name": "B"}])";
  const std::string okClips = R"([{"name": "C", "duration": 1}])";
  struct Case {
    const char* what;
    std::string json;
    const char* inMessage;
  };
  const Case cases[] = {
      {"no states", With("[]", "[]", okClips), "states"},
      {"unknown clip", With(R"([{"name": "A", "clip": "X"}])", "[]", okClips), "no clip \"X\""},
      {"duplicate state", With(R"([{"name": "A"}, {"name": "A"}])", "[]", okClips), "given twice"},
      {"unknown target", With(okStates, R"([{"from": "A", "to": "Z", "exitTime": 1}])", okClips), "no state \"Z\""},
      {"unknown parameter", With(okStates, R"([{"from": "A", "to": "B", "conditions": [{"param": "q", "equals": 1}]}])", okClips),
       "no int parameter \"q\""},
      {"trigger used as int", With(okStates, R"([{"from": "A", "to": "B", "conditions": [{"param": "d", "equals": 1}]}])", okClips),
       "no int parameter \"d\""},
      {"int used as trigger", With(okStates, R"([{"from": "A", "to": "B", "conditions": [{"trigger": "a"}]}])", okClips),
       "no trigger parameter \"a\""},
      {"transition that always fires", With(okStates, R"([{"from": "*", "to": "B"}])", okClips), "every frame"},
      {"keys out of order", With(okStates, "[]", R"([{"name": "C", "duration": 1, "curves": [{"path": "L", "position": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]}])"),
       "time order"},
      {"key past the end", With(okStates, "[]", R"([{"name": "C", "duration": 1, "curves": [{"path": "L", "rotation": [[2, 0, 0, 0]]}]}])"),
       "outside the clip"},
      {"event past the end", With(okStates, "[]", R"([{"name": "C", "duration": 1, "events": [{"time": 1.5, "name": "E"}]}])"),
       "outside the clip"},
      {"zero-length clip", With(okStates, "[]", R"([{"name": "C", "duration": 0}])"), "at least"},
      {"misspelt key", With(okStates, "[]", R"([{"name": "C", "duraton": 1}])"), "unknown key \"duraton\""},
      {"not JSON", "{", "not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      AnimatorController::ParseText(c.json, "bad.json");
      // Reached only when nothing was thrown; an exception of another type passes the catch below
      // and gtest fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
      // Searching back from position 0 can match only at the very start, so this is a prefix
      // check.
      EXPECT_EQ(std::string(e.what()).rfind("bad.json", 0), 0u) << e.what();
    }
  }
}

TEST(AnimatorControllerTest, CurvesInterpolateAndHoldTheirEnds) {
  auto c = AnimatorController::ParseText(
      With(R"([{"name": "A", "clip": "C"}])", "[]",
           R"([{"name": "C", "duration": 2, "events": [{"time": 1.5, "name": "Late"}, {"time": 0.5, "name": "Early"}],
                "curves": [{"path": "L", "position": [[0.5, 0, 0, 0], [1.5, 0, 10, 0]],
                            "rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}]}])"),
      "ok.json");
  const TransformCurve& k = c->clips[0].curves[0];
  // A key is a time followed by x, y, z. Time 0 is before the first key at 0.5 and holds its
  // value; 1.0 is halfway to the key at 1.5, so y is 5; 2.0 is past that key and holds 10.
  EXPECT_EQ(k.SamplePosition(0.0f), Vec3(0, 0, 0));
  EXPECT_NEAR(k.SamplePosition(1.0f).y, 5.0f, 1e-4f);
  EXPECT_EQ(k.SamplePosition(2.0f), Vec3(0, 10, 0));
  EXPECT_NEAR(math::ToEuler(k.SampleRotation(0.5f)).y, 45.0f, 0.01f);
  // The last rotation key is at 1 though the clip lasts 2, so 1.7 still gives 90 degrees.
  EXPECT_NEAR(math::ToEuler(k.SampleRotation(1.7f)).y, 90.0f, 0.01f);
  ASSERT_EQ(c->clips[0].events.size(), 2u);
  EXPECT_EQ(c->clips[0].events[0].name, "Early") << "events are kept in time order";
}

}  // namespace
}  // namespace gw
