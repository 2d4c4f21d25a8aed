/*
 * Runs an animator controller on one entity. EnsureRuntime ties the runtime state (parameter
 * values, joint bindings, curve table) to the controller in use, and callers go through it before
 * they touch parameters or change state. Each Advance then takes at most one transition, moves the
 * state's clock, queues the clip events it passed and writes the blended pose to the joints.
 * Indices into the controller's lists stand for states, clips and parameters throughout, so they
 * mean nothing once another controller is bound.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace gw {

GW_REGISTER(Animator)

namespace {
// currentStateName returns a reference, so the empty answer needs an object that outlives the
// call.
const std::string kNoState;
}

// Only the controller and the speed are reflected; EnsureRuntime builds everything else from the
// controller.
void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Fields<&Animator::controller, &Animator::speed>();
}

Animator::~Animator() {
  if (system_) system_->Unregister(*this);
}

void Animator::Awake() { EnsureRuntime(); }

void Animator::OnEnable() {
  EnsureRuntime();
  // Each enable starts over: default state, joints at their bind pose. Parameters are kept.
  RestoreBindPose();
  // EnsureRuntime enters the default state only when the controller has changed, so a second
  // enable with the same one needs this call.
  if (bound_) EnterState(bound_->defaultState, 0.0f);
  Engine::Get().GetSystem<AnimatorSystem>().Register(*this);
}

void Animator::OnDisable() {
  if (system_) system_->Unregister(*this);
}

// Does nothing while the controller is the same object. A different one drops the parameter values
// and state, and the pose the joints have at that moment becomes their new bind pose. Setters call
// this too, so a value set before Awake lands in a slot that Awake then leaves alone.
void Animator::EnsureRuntime() {
  if (bound_ == controller.get()) return;
  bound_ = controller.get();
  values_.clear();
  bindings_.clear();
  curveOfBinding_.clear();
  state_ = -1;
  time_ = 0;
  fadeFrom_ = -1;
  fadeDuration_ = 0;
  if (!bound_) return;
  values_.reserve(bound_->parameters.size());
  // One slot per parameter, in the controller's order, so a parameter index is also an index here;
  // triggers start cleared.
  for (const auto& p : bound_->parameters)
    values_.push_back(p.type == AnimatorParameterType::Int ? p.defaultValue : 0);
  Bind();
  EnterState(bound_->defaultState, 0.0f);
}

// Makes one binding per distinct joint path over all clips, then the table that leads from a clip
// and a binding to a curve. Clips with 3 and 2 curves that share one path reserve 5 places and
// fill 4.
void Animator::Bind() {
  const AnimatorController& c = *bound_;
  // Room for every curve up front: an enemy's first wake binds during play, and growing the
  // list one joint at a time would take the heap again and again.
  std::size_t curves = 0;
  for (const auto& clip : c.clips) curves += clip.curves.size();
  bindings_.reserve(curves);
  for (const auto& clip : c.clips)
    for (const auto& curve : clip.curves) {
      bool known = false;
      for (const auto& b : bindings_) known = known || b.path == curve.path;
      if (known) continue;
      Binding b;
      b.path = curve.path;
      // An empty path means the animator's own transform.
      Transform* t = curve.path.empty() ? &transform() : transform().Find(curve.path);
      if (t) {
        b.target = t;
        b.bindPosition = t->localPosition();
        b.bindRotation = t->localRotation();
      } else {
        Log::Error("Animator: no joint \"" + curve.path + "\" below \"" + entity().name + "\" for clip \"" +
                       clip.name + "\"",
                   &entity());
      }
      // A joint that was not found is listed too, without a target: later curves with the same
      // path count as known, so the error is logged once per path, and ApplyPose skips it.
      bindings_.push_back(b);
    }
  // One table for all clips rather than a list per clip: a single block from the heap.
  curveOfBinding_.assign(c.clips.size() * bindings_.size(), -1);
  // Each clip owns a row as long as the binding list: with 4 bindings, clip 2 and binding 1 meet
  // at 2 * 4 + 1 = 9. Pairs without a curve keep the -1.
  for (std::size_t ci = 0; ci < c.clips.size(); ++ci)
    for (std::size_t k = 0; k < c.clips[ci].curves.size(); ++k)
      for (std::size_t b = 0; b < bindings_.size(); ++b)
        if (bindings_[b].path == c.clips[ci].curves[k].path)
          curveOfBinding_[ci * bindings_.size() + b] = static_cast<int>(k);
}

void Animator::RestoreBindPose() {
  for (const auto& b : bindings_)
    if (Transform* t = b.target.get()) {
      t->SetLocalPosition(b.bindPosition);
      t->SetLocalRotation(b.bindRotation);
    }
}

// A parameter of the wrong type is reported just like a missing one. On -1 the setters change
// nothing and the getters answer 0 or false.
int Animator::ParamIndex(const std::string& n, AnimatorParameterType type) const {
  if (bound_) {
    int i = bound_->FindParameter(n);
    if (i >= 0 && bound_->parameters[static_cast<std::size_t>(i)].type == type) return i;
  }
  Log::Error("Animator on \"" + entity().name + "\" has no " +
                 (type == AnimatorParameterType::Int ? "int" : "trigger") + " parameter \"" + n + "\"",
             &entity());
  return -1;
}

void Animator::SetInteger(const std::string& n, int value) {
  EnsureRuntime();
  int i = ParamIndex(n, AnimatorParameterType::Int);
  if (i >= 0) values_[static_cast<std::size_t>(i)] = value;
}

int Animator::GetInteger(const std::string& n) const {
  // Reading may be the first use of a new controller, so even this const getter has to be able to
  // build the runtime state.
  const_cast<Animator*>(this)->EnsureRuntime();
  int i = ParamIndex(n, AnimatorParameterType::Int);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0;
}

// The trigger stays set until a transition that asks for it is taken or ResetTrigger clears it;
// setting it twice counts once.
void Animator::SetTrigger(const std::string& n) {
  EnsureRuntime();
  int i = ParamIndex(n, AnimatorParameterType::Trigger);
  if (i >= 0) values_[static_cast<std::size_t>(i)] = 1;
}

void Animator::ResetTrigger(const std::string& n) {
  EnsureRuntime();
  int i = ParamIndex(n, AnimatorParameterType::Trigger);
  if (i >= 0) values_[static_cast<std::size_t>(i)] = 0;
}

bool Animator::GetTrigger(const std::string& n) const {
  const_cast<Animator*>(this)->EnsureRuntime();
  int i = ParamIndex(n, AnimatorParameterType::Trigger);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}

// Restarts the state even if it is already playing, and ends a running cross-fade. Parameters and
// set triggers stay as they are.
void Animator::Play(const std::string& stateName) {
  EnsureRuntime();
  int s = bound_ ? bound_->FindState(stateName) : -1;
  if (s < 0) {
    Log::Error("Animator on \"" + entity().name + "\" has no state \"" + stateName + "\"", &entity());
    return;
  }
  EnterState(s, 0.0f);
}

const std::string& Animator::currentStateName() const {
  return bound_ && state_ >= 0 ? bound_->states[static_cast<std::size_t>(state_)].name : kNoState;
}

bool Animator::IsInState(std::string_view n) const { return bound_ && state_ >= 0 && currentStateName() == n; }

// Loops count on: 5 s into a looping clip of 2 s gives 2.5. A state without a clip gives 0.
float Animator::normalizedTime() const {
  if (!bound_ || state_ < 0) return 0.0f;
  int clip = bound_->states[static_cast<std::size_t>(state_)].clip;
  if (clip < 0) return 0.0f;
  return static_cast<float>(time_ / bound_->clips[static_cast<std::size_t>(clip)].duration);
}

// With a fade, the state being left goes on as the source of the blend, from the time it had
// reached. Only one source is kept, so a fade begun during another one drops the older source.
// Without a fade, or with no state to leave, the change is a cut.
void Animator::EnterState(int s, float fade) {
  if (fade > 0 && state_ >= 0) {
    fadeFrom_ = state_;
    fadeFromTime_ = time_;
    fadeDuration_ = fade;
    fadeElapsed_ = 0;
  } else {
    fadeFrom_ = -1;
    fadeDuration_ = 0;
  }
  state_ = s;
  time_ = 0;
  entered_ = true;
}

// The controller's order is the priority: the first transition that passes every test wins, and no
// other is tried in this call.
bool Animator::TryTransitions() {
  const AnimatorController& c = *bound_;
  for (const auto& t : c.transitions) {
    if (t.to == state_) continue;  // a transition never re-enters the state it starts from
    // An empty from list matches every state.
    if (!t.from.empty() && std::find(t.from.begin(), t.from.end(), state_) == t.from.end()) continue;
    if (t.exitTime >= 0) {
      int clip = c.states[static_cast<std::size_t>(state_)].clip;
      double length = clip >= 0 ? c.clips[static_cast<std::size_t>(clip)].duration : 0.0;
      // exitTime is a fraction of the clip, compared with unwrapped time: 1.5 on a clip of 2 s
      // waits for 3 s, in the second loop. A state without a clip has length 0 and passes at once.
      if (time_ < t.exitTime * length) continue;
    }
    bool ok = true;
    // All conditions must hold; an empty list passes, leaving the decision to exitTime.
    for (const auto& cond : t.conditions) {
      int v = values_[static_cast<std::size_t>(cond.parameter)];
      switch (cond.kind) {
        case AnimatorCondition::Kind::Equals: ok = v == cond.value; break;
        case AnimatorCondition::Kind::NotEquals: ok = v != cond.value; break;
        case AnimatorCondition::Kind::Trigger: ok = v != 0; break;
      }
      if (!ok) break;
    }
    if (!ok) continue;
    // Triggers are used up only once the whole transition is accepted, so one that fails another
    // condition leaves them set for later.
    for (const auto& cond : t.conditions)
      if (cond.kind == AnimatorCondition::Kind::Trigger) values_[static_cast<std::size_t>(cond.parameter)] = 0;
    EnterState(t.to, t.duration);
    return true;
  }
  return false;
}

// Events whose time lies in (from, to], loop after loop for looping clips. A fresh state starts
// at from < 0 so that events at time 0 are raised too.
void Animator::QueueEvents(int clip, double from, double to, AnimatorSystem& system) {
  const AnimationClip& c = bound_->clips[static_cast<std::size_t>(clip)];
  // A step that moves no time raises nothing, so a paused state does not repeat its events.
  if (c.events.empty() || to <= from) return;
  const double d = c.duration;
  if (!c.loop) {
    for (const auto& e : c.events)
      if (e.time > from && e.time <= to) system.QueueEvent(*this, controller, clip, e.id);
    return;
  }
  // A span can cross several loops: with a 1 s clip and an event at 0.2, going from 0.9 to 2.3
  // tries loops 0 to 2 and raises it at 1.2 and 2.2. The fresh state's from of -1 is lifted to 0
  // here, or loops before the start would raise events too.
  auto first = static_cast<long long>(std::floor(std::max(from, 0.0) / d));
  auto last = static_cast<long long>(std::floor(to / d));
  for (long long k = first; k <= last; ++k)
    for (const auto& e : c.events) {
      double at = static_cast<double>(k) * d + e.time;
      if (at > from && at <= to) system.QueueEvent(*this, controller, clip, e.id);
    }
}

float Animator::ClipTime(int clip, double t) const {
  if (clip < 0) return 0.0f;
  const AnimationClip& c = bound_->clips[static_cast<std::size_t>(clip)];
  // At 5 s, a clip of 2 s is sampled at 1 s if it loops and at 2 s if it does not.
  double local = c.loop ? std::fmod(t, static_cast<double>(c.duration)) : std::min(t, static_cast<double>(c.duration));
  return static_cast<float>(local);
}

void Animator::Sample(int clip, float local, std::size_t b, Vec3& pos, Quat& rot) const {
  const Binding& binding = bindings_[b];
  // Starting from the bind pose covers every gap: no clip, no curve for this joint, or a curve
  // with only position or only rotation keys.
  pos = binding.bindPosition;
  rot = binding.bindRotation;
  if (clip < 0) return;
  int k = curveOfBinding_[static_cast<std::size_t>(clip) * bindings_.size() + b];
  if (k < 0) return;
  const TransformCurve& curve = bound_->clips[static_cast<std::size_t>(clip)].curves[static_cast<std::size_t>(k)];
  if (curve.hasPosition()) pos = curve.SamplePosition(local);
  if (curve.hasRotation()) rot = curve.SampleRotation(local);
}

// Needs a bound controller and a current state, which Advance checks first.
void Animator::ApplyPose() {
  const AnimatorController& c = *bound_;
  int clip = c.states[static_cast<std::size_t>(state_)].clip;
  int fromClip = fadeFrom_ >= 0 ? c.states[static_cast<std::size_t>(fadeFrom_)].clip : -1;
  // The weight of the new state: 0.05 s into a fade of 0.2 s it is 0.25, so three quarters of the
  // pose still come from the old one. Without a fade it is 1.
  float w = fadeDuration_ > 0 ? math::Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
  // Every joint is sampled at the same clip times: worked out once, not once a joint.
  const float local = ClipTime(clip, time_);
  const float fromLocal = fadeDuration_ > 0 ? ClipTime(fromClip, fadeFromTime_) : 0.0f;
  for (std::size_t b = 0; b < bindings_.size(); ++b) {
    Transform* t = bindings_[b].target.get();
    if (!t) continue;
    Vec3 pos;
    Quat rot;
    Sample(clip, local, b, pos, rot);
    if (fadeDuration_ > 0) {
      Vec3 fromPos;
      Quat fromRot;
      Sample(fromClip, fromLocal, b, fromPos, fromRot);
      pos = math::Lerp(fromPos, pos, w);
      rot = math::Slerp(fromRot, rot, w);
    }
    // Joints the playing clips leave alone go back to their bind pose, so that nothing of an
    // earlier state (a fall, a swing) lingers in the next one.
    if (t->localPosition() != pos) t->SetLocalPosition(pos);
    if (t->localRotation() != rot) t->SetLocalRotation(rot);
  }
}

// The order matters: the transition comes first, so parameters set since the last step act in this
// one, and the state and its speed are read only after it.
void Animator::Advance(float dt, AnimatorSystem& system) {
  EnsureRuntime();
  if (!bound_ || state_ < 0) return;
  // A negative speed counts as 0; time never runs backwards.
  dt *= std::max(0.0f, speed);
  TryTransitions();
  const AnimatorController& c = *bound_;
  const AnimatorState& st = c.states[static_cast<std::size_t>(state_)];
  // Starting below 0 lets an event at time 0 fall inside the half-open span. This holds for the
  // first step of a state only, even one with dt 0.
  double from = entered_ ? -1.0 : time_;
  entered_ = false;
  time_ += static_cast<double>(dt) * st.speed;
  if (st.clip >= 0) QueueEvents(st.clip, from, time_, system);
  if (fadeDuration_ > 0) {
    // EnterState sets a fade's duration and source together, so fadeFrom_ is a valid index here.
    fadeFromTime_ += static_cast<double>(dt) * c.states[static_cast<std::size_t>(fadeFrom_)].speed;
    fadeElapsed_ += dt;
  }
  ApplyPose();
  // Cleared only after the pose is written, so the last step of a fade still lands on the new
  // state at full weight.
  if (fadeDuration_ > 0 && fadeElapsed_ >= fadeDuration_) {
    fadeFrom_ = -1;
    fadeDuration_ = 0;
  }
}

}  // namespace gw
