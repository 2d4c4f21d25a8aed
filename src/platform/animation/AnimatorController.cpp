/*
 * Turns a JSON description into an AnimatorController and samples the keys of its curves. Parse
 * reads parameters and clips first, then states, then transitions, because each name is looked up
 * at once in the lists built so far and stored as an index. Playback therefore needs no name
 * lookups for states, clips or conditions. Bad input is reported through Fail on the node at
 * fault, and the code after such a check counts on the value being good.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <type_traits>

#include "platform/core/DataNode.h"
#include "platform/data/JsonDocument.h"

namespace gw {

namespace {

// Playback divides by a clip's duration and wraps time with it, so it must stay above zero.
constexpr float kMinClipDuration = 0.01f;

// Index of the last key at or before t (times sorted, at least two keys, t inside the range).
std::size_t KeyBefore(const std::vector<float>& times, float t) {
  // upper_bound finds the first key later than t, and the one before it is wanted: for times 0,
  // 0.5, 1 and t = 0.5 it points at index 2, giving 1. Of several keys at the same time the last
  // is chosen.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - times.begin()) - 1));
}

// Linear search that gives the first match or -1. The parser refuses a second parameter, clip or
// state of the same name, so the first is the only one.
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}

// One track of keys: held before the first key and after the last, interpolated in between.
template <class T>
T SampleKeys(const std::vector<float>& times, const std::vector<T>& values, float t) {
  // Both lists must have the same length and at least one key; Animator::Sample asks hasPosition
  // or hasRotation before it gets here.
  if (values.size() == 1 || t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  std::size_t i = KeyBefore(times, t);
  float span = times[i + 1] - times[i];
  // The share of the way to the next key: between keys at 1 and 3, t = 1.5 gives 0.25.
  float u = span > 0 ? (t - times[i]) / span : 1.0f;
  // Rotations turn along the arc between two keys; blending them like positions would not keep
  // them unit length.
  if constexpr (std::is_same_v<T, Quat>) {
    return math::Slerp(values[i], values[i + 1], u);
  } else {
    return math::Lerp(values[i], values[i + 1], u);
  }
}

// Besides checking, this fills times and values side by side, one entry each per key. A track that
// is absent leaves both empty, which is how a curve says it has no such keys.
void CheckKeys(const DataNode& n, const char* what, float duration, std::vector<float>& times, std::vector<Vec3>& values) {
  DataNode keys = n.Get(what);
  if (!keys.valid()) return;
  if (!keys.isArray() || keys.size() == 0) keys.Fail("expected a non-empty list of [time, x, y, z] keys");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    DataNode k = keys[i];
    if (!k.isArray() || k.size() != 4) k.Fail("expected a key [time, x, y, z]");
    float t = k[0].AsFloat();
    // Written as a negation so that NaN fails as well. The small allowance accepts a last key that
    // rounding put just past the end, such as 1.00005 in a clip of 1 s.
    if (!(t >= 0) || t > duration + 1e-4f) k.Fail("key time outside the clip (0 to its duration)");
    // Equal times are allowed and make a jump: the value changes at that time without a blend.
    if (!times.empty() && t < times.back()) k.Fail("keys must be in time order");
    times.push_back(t);
    values.emplace_back(k[1].AsFloat(), k[2].AsFloat(), k[3].AsFloat());
  }
}

// An unknown key is an error, so a misspelt optional setting cannot pass unnoticed and leave its
// default in force.
void CheckMembers(const DataNode& n, std::initializer_list<const char*> allowed) {
  if (!n.isObject()) n.Fail("expected an object, found " + n.TypeName());
  n.ForEachMember([&](const std::string& key, const DataNode& v) {
    for (const char* a : allowed)
      if (key == a) return;
    v.Fail("unknown key \"" + key + "\"");
  });
}

// The duration is read before events and curves because their times are checked against it.
AnimationClip ParseClip(const DataNode& n) {
  CheckMembers(n, {"name", "duration", "loop", "events", "curves"});
  AnimationClip c;
  c.name = n.Get("name").AsString();
  if (n.Has("duration")) c.duration = n.Get("duration").AsFloat();
  // Checked whether or not the key was given; the negation also catches NaN.
  if (!(c.duration >= kMinClipDuration)) n.Get("duration").Fail("a clip lasts at least 0.01 s");
  if (n.Has("loop")) c.loop = n.Get("loop").AsBool();
  if (DataNode ev = n.Get("events"); ev.valid()) {
    if (!ev.isArray()) ev.Fail("expected a list of events");
    for (std::size_t i = 0; i < ev.size(); ++i) {
      DataNode e = ev[i];
      CheckMembers(e, {"time", "name"});
      AnimationEventKey k;
      k.time = e.Get("time").AsFloat();
      k.name = e.Get("name").AsString();
      // Unlike curve keys, events get no allowance past the end: in a clip that does not loop, the
      // event must be reached at the duration itself.
      if (!(k.time >= 0) || k.time > c.duration) e.Get("time").Fail("event time outside the clip (0 to its duration)");
      if (k.name.empty()) e.Get("name").Fail("an event needs a name");
      // The id is made once at load, and playback queues events by it without going back to the
      // name.
      k.id = MessageId(k.name);
      c.events.push_back(std::move(k));
    }
    // Events are raised in list order, so they are put in time order; the stable sort keeps the
    // file's order for those at the same time.
    std::stable_sort(c.events.begin(), c.events.end(),
                     [](const AnimationEventKey& a, const AnimationEventKey& b) { return a.time < b.time; });
  }
  if (DataNode cv = n.Get("curves"); cv.valid()) {
    if (!cv.isArray()) cv.Fail("expected a list of curves");
    for (std::size_t i = 0; i < cv.size(); ++i) {
      DataNode k = cv[i];
      CheckMembers(k, {"path", "position", "rotation"});
      TransformCurve curve;
      curve.path = k.Has("path") ? k.Get("path").AsString() : "";
      CheckKeys(k, "position", c.duration, curve.positionTimes, curve.positions);
      std::vector<Vec3> euler;
      CheckKeys(k, "rotation", c.duration, curve.rotationTimes, euler);
      // Keys are written as Euler angles but kept as quaternions, one for each entry of
      // rotationTimes, ready for Slerp.
      for (Vec3 e : euler) curve.rotations.push_back(math::Euler(e));
      if (!curve.hasPosition() && !curve.hasRotation()) k.Fail("a curve needs \"position\" or \"rotation\" keys");
      // The animator's table has room for one curve per clip and joint, so position and rotation
      // of a joint must share a curve.
      for (const auto& other : c.curves)
        if (other.path == curve.path) k.Get("path").Fail("two curves for \"" + curve.path + "\"");
      c.curves.push_back(std::move(curve));
    }
  }
  return c;
}

// Lets "from" be a single state name or a list of them.
std::vector<std::string> Names(const DataNode& n) {
  std::vector<std::string> out;
  if (n.isArray()) {
    for (std::size_t i = 0; i < n.size(); ++i) out.push_back(n[i].AsString());
  } else {
    out.push_back(n.AsString());
  }
  return out;
}

}  // namespace

Vec3 TransformCurve::SamplePosition(float t) const { return SampleKeys(positionTimes, positions, t); }

Quat TransformCurve::SampleRotation(float t) const { return SampleKeys(rotationTimes, rotations, t); }

int AnimatorController::FindState(std::string_view n) const { return IndexByName(states, n); }
int AnimatorController::FindParameter(std::string_view n) const { return IndexByName(parameters, n); }
int AnimatorController::FindClip(std::string_view n) const { return IndexByName(clips, n); }

std::shared_ptr<AnimatorController> AnimatorController::Parse(const DataNode& root, const std::string& name) {
  CheckMembers(root, {"parameters", "defaultState", "states", "transitions", "clips"});
  auto c = std::make_shared<AnimatorController>();
  c->name = name;

  if (DataNode ps = root.Get("parameters"); ps.valid()) {
    if (!ps.isArray()) ps.Fail("expected a list of parameters");
    for (std::size_t i = 0; i < ps.size(); ++i) {
      DataNode p = ps[i];
      CheckMembers(p, {"name", "type", "default"});
      AnimatorParameter param;
      param.name = p.Get("name").AsString();
      // A parameter without a type is an int.
      std::string type = p.Has("type") ? p.Get("type").AsString() : "int";
      if (type == "int") {
        param.type = AnimatorParameterType::Int;
      } else if (type == "trigger") {
        param.type = AnimatorParameterType::Trigger;
      } else {
        p.Get("type").Fail("unknown parameter type \"" + type + "\" (int or trigger)");
      }
      if (p.Has("default")) {
        // A trigger always starts cleared in the animator, so a default would have no effect.
        if (param.type == AnimatorParameterType::Trigger) p.Get("default").Fail("a trigger has no default");
        param.defaultValue = p.Get("default").AsInt();
      }
      if (c->FindParameter(param.name) >= 0) p.Get("name").Fail("parameter \"" + param.name + "\" given twice");
      c->parameters.push_back(std::move(param));
    }
  }

  if (DataNode cs = root.Get("clips"); cs.valid()) {
    if (!cs.isArray()) cs.Fail("expected a list of clips");
    for (std::size_t i = 0; i < cs.size(); ++i) {
      AnimationClip clip = ParseClip(cs[i]);
      if (c->FindClip(clip.name) >= 0) cs[i].Get("name").Fail("clip \"" + clip.name + "\" given twice");
      c->clips.push_back(std::move(clip));
    }
  }

  DataNode ss = root.Get("states");
  // At least one state is required, since an animator enters the default state as soon as it binds
  // the controller.
  if (!ss.valid() || !ss.isArray() || ss.size() == 0) root.Fail("a controller needs a non-empty list \"states\"");
  for (std::size_t i = 0; i < ss.size(); ++i) {
    DataNode s = ss[i];
    CheckMembers(s, {"name", "clip", "speed"});
    AnimatorState st;
    st.name = s.Get("name").AsString();
    if (c->FindState(st.name) >= 0) s.Get("name").Fail("state \"" + st.name + "\" given twice");
    // The clip is optional: a state without one holds the joints at their bind pose.
    if (s.Has("clip")) {
      std::string clip = s.Get("clip").AsString();
      st.clip = c->FindClip(clip);
      if (st.clip < 0) s.Get("clip").Fail("no clip \"" + clip + "\"");
    }
    if (s.Has("speed")) st.speed = s.Get("speed").AsFloat();
    // Zero is allowed and freezes the state; a negative speed would run its time backwards, which
    // the event spans cannot follow.
    if (!(st.speed >= 0)) s.Get("speed").Fail("a state's speed cannot be negative");
    c->states.push_back(std::move(st));
  }
  if (root.Has("defaultState")) {
    std::string d = root.Get("defaultState").AsString();
    c->defaultState = c->FindState(d);
    if (c->defaultState < 0) root.Get("defaultState").Fail("no state \"" + d + "\"");
  }

  if (DataNode ts = root.Get("transitions"); ts.valid()) {
    if (!ts.isArray()) ts.Fail("expected a list of transitions");
    for (std::size_t i = 0; i < ts.size(); ++i) {
      DataNode t = ts[i];
      CheckMembers(t, {"from", "to", "conditions", "exitTime", "duration"});
      AnimatorTransition tr;
      DataNode from = t.Get("from");
      if (!from.valid()) t.Fail("a transition needs \"from\" (a state, a list of states or \"*\")");
      // For "*" the list stays empty, which TryTransitions reads as any state.
      if (!(from.isString() && from.AsString() == "*")) {
        for (const auto& n : Names(from)) {
          int s = c->FindState(n);
          if (s < 0) from.Fail("no state \"" + n + "\"");
          tr.from.push_back(s);
        }
      }
      std::string to = t.Get("to").AsString();
      tr.to = c->FindState(to);
      if (tr.to < 0) t.Get("to").Fail("no state \"" + to + "\"");
      // A negative exitTime stands for none, so a given one must be 0 or more. It may exceed 1 to
      // wait for later loops.
      if (t.Has("exitTime")) {
        tr.exitTime = t.Get("exitTime").AsFloat();
        if (!(tr.exitTime >= 0)) t.Get("exitTime").Fail("exitTime cannot be negative");
      }
      // Seconds of cross-fade; 0 makes the change a cut.
      if (t.Has("duration")) {
        tr.duration = t.Get("duration").AsFloat();
        if (!(tr.duration >= 0)) t.Get("duration").Fail("duration cannot be negative");
      }
      if (DataNode cs = t.Get("conditions"); cs.valid()) {
        if (!cs.isArray()) cs.Fail("expected a list of conditions");
        for (std::size_t k = 0; k < cs.size(); ++k) {
          DataNode cn = cs[k];
          AnimatorCondition cond;
          // A condition has one of two shapes, {"trigger": name} or {"param": name} with a
          // comparison, and each refuses the other's keys.
          if (cn.Has("trigger")) {
            CheckMembers(cn, {"trigger"});
            std::string p = cn.Get("trigger").AsString();
            cond.kind = AnimatorCondition::Kind::Trigger;
            cond.parameter = c->FindParameter(p);
            // The -1 test must come first, as it keeps a missing parameter from being used as an
            // index.
            if (cond.parameter < 0 || c->parameters[static_cast<std::size_t>(cond.parameter)].type !=
                                          AnimatorParameterType::Trigger)
              cn.Get("trigger").Fail("no trigger parameter \"" + p + "\"");
          } else {
            CheckMembers(cn, {"param", "equals", "notEquals"});
            std::string p = cn.Get("param").AsString();
            cond.parameter = c->FindParameter(p);
            if (cond.parameter < 0 ||
                c->parameters[static_cast<std::size_t>(cond.parameter)].type != AnimatorParameterType::Int)
              cn.Get("param").Fail("no int parameter \"" + p + "\"");
            // The two flags are equal when both or neither are given, and both cases are refused.
            if (cn.Has("equals") == cn.Has("notEquals")) cn.Fail("give exactly one of \"equals\" or \"notEquals\"");
            if (cn.Has("equals")) {
              cond.kind = AnimatorCondition::Kind::Equals;
              cond.value = cn.Get("equals").AsInt();
            } else {
              cond.kind = AnimatorCondition::Kind::NotEquals;
              cond.value = cn.Get("notEquals").AsInt();
            }
          }
          tr.conditions.push_back(cond);
        }
      }
      // An exitTime of 0 without conditions still passes and fires at the first chance.
      if (tr.conditions.empty() && tr.exitTime < 0)
        t.Fail("a transition needs conditions or an exitTime (it would fire every frame)");
      c->transitions.push_back(std::move(tr));
    }
  }
  return c;
}

// Builds a controller from JSON held in memory; the name labels the document as well as the
// controller.
std::shared_ptr<AnimatorController> AnimatorController::ParseText(const std::string& json, const std::string& name) {
  JsonDocument doc(json, name, name);
  return Parse(doc.root(), name);
}

// The name "Hero" reads animation/Hero.json, while the controller itself is called "Hero", without
// folder or extension.
std::shared_ptr<Asset> AnimatorController::Load(Assets& assets, const std::string& name) {
  const std::string relative = "animation/" + name + ".json";
  JsonDocument doc = JsonDocument::FromFile(assets.Resolve(relative), relative, relative);
  return Parse(doc.root(), name);
}

}  // namespace gw
