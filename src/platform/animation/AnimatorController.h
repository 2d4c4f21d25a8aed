#pragma once
// Animator controllers and their clips: shared assets read from assets/animation/<Name>.json.
//
// {
//   "parameters": [ { "name": "a", "type": "int", "default": 0 }, { "name": "d", "type": "trigger" } ],
//   "defaultState": "Idle",
//   "states": [ { "name": "Idle", "clip": "Idle", "speed": 1 }, ... ],
//   "transitions": [
//     { "from": "*", "to": "Dead", "conditions": [ { "param": "a", "equals": 5 } ] },
//     { "from": ["Idle", "Walk"], "to": "Hit", "conditions": [ { "trigger": "d" } ], "duration": 0.1 },
//     { "from": "Hit", "to": "Idle", "exitTime": 1 }
//   ],
//   "clips": [ { "name": "Idle", "duration": 1.2, "loop": true,
//                "events": [ { "time": 0.6, "name": "AAttack" } ],
//                "curves": [ { "path": "Hips/LeftLeg",
//                              "rotation": [ [0, 10, 0, 0], [0.6, -10, 0, 0] ],
//                              "position": [ [0, 0, 1, 0] ] } ] } ]
// }
//
// Transitions are tried in file order, first match wins; "from" is a state, a list of states, or
// "*" (any state); a transition never leads back into the state it starts from. A transition fires when all its conditions hold and,
// with "exitTime" (normalised: 1 = the end of the clip's first play), once the state has played
// that far. "duration" cross-fades the poses over that many seconds. A trigger is consumed by the
// transition that used it. Curve keys are [time, x, y, z]: local position in metres, local
// rotation as Euler angles in degrees; values between keys are interpolated linearly (rotations
// by slerp), held before the first and after the last key.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/data/Assets.h"

namespace gw {

class DataNode;

struct AnimationEventKey {
  float time = 0;
  std::string name;
  MessageId id;
};

// Keys of one child transform, found by path below the animator's entity.
struct TransformCurve {
  std::string path;  // "" poses the animator's own entity
  std::vector<float> positionTimes;
  std::vector<Vec3> positions;
  std::vector<float> rotationTimes;
  std::vector<Quat> rotations;
  bool hasPosition() const { return !positions.empty(); }
  bool hasRotation() const { return !rotations.empty(); }
  Vec3 SamplePosition(float t) const;
  Quat SampleRotation(float t) const;
};

class AnimationClip {
 public:
  std::string name;
  float duration = 1.0f;
  bool loop = false;
  std::vector<AnimationEventKey> events;  // sorted by time
  std::vector<TransformCurve> curves;
  // Set once an event of this clip found no receiver, so the error is logged once per clip.
  mutable bool reportedMissingReceiver = false;
};

enum class AnimatorParameterType { Int, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Int;
  int defaultValue = 0;
};

struct AnimatorCondition {
  enum class Kind { Equals, NotEquals, Trigger };
  Kind kind = Kind::Equals;
  int parameter = -1;  // index into parameters
  int value = 0;
};

struct AnimatorTransition {
  std::vector<int> from;  // state indices; empty = any state
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1.0f;  // normalised; < 0: none
  float duration = 0.0f;   // cross-fade, seconds
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into clips; -1: a state without motion
  float speed = 1.0f;
};

class AnimatorController final : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindState(std::string_view stateName) const;
  int FindParameter(std::string_view parameterName) const;
  int FindClip(std::string_view clipName) const;

  // Parse a controller; throws DataError naming the JSON path and the problem.
  static std::shared_ptr<AnimatorController> Parse(const DataNode& root, const std::string& name);
  static std::shared_ptr<AnimatorController> ParseText(const std::string& json, const std::string& name);
  // The asset loader: assets/animation/<name>.json.
  static std::shared_ptr<Asset> Load(Assets& assets, const std::string& name);
};

}  // namespace gw
