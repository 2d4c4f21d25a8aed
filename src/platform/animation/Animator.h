#pragma once
// Plays an AnimatorController on its entity: integer parameters and triggers drive the state
// machine, the current clip poses child transforms by path, and clip events go out as named
// messages to this entity (delivered in the animation step of the frame, after the per-frame
// steps and deferred calls).
//
// Every joint some clip of the controller keys belongs to the animator: each frame it takes the
// playing clip's pose, or its bind pose (its pose when the animator first woke) where that clip
// has no keys for it. Other transforms are left alone.
//
// Enabling the animator (or activating its entity) starts it over in the default state with
// the joints at their bind pose; parameter values are kept, so values set before the animator
// came on are honoured. A disabled animator neither moves nor raises events.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/CacheAllocator.h"
#include "platform/core/Component.h"

namespace gw {

class AnimatorSystem;

class Animator final : public Component {
  GW_COMPONENT(Animator, Component)

  std::shared_ptr<AnimatorController> controller;
  float speed = 1.0f;

  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool GetTrigger(const std::string& name) const;
  // Jump to a state at once (no cross-fade), at the start of its clip.
  void Play(const std::string& stateName);

  // The state now playing ("" without a controller).
  const std::string& currentStateName() const;
  bool IsInState(std::string_view stateName) const;
  float stateTime() const { return static_cast<float>(time_); }  // seconds in the current state
  float normalizedTime() const;                        // state time over clip duration
  bool isInTransition() const { return fadeDuration_ > 0; }

  // Advance by `dt` seconds: transitions, poses, and the events passed, queued on `system`.
  void Advance(float dt, AnimatorSystem& system);

  static void Reflect(TypeBuilder<Animator>& t);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Animator() override;

 private:
  friend class AnimatorSystem;
  struct Binding {
    std::string_view path;  // the controller's own text: read only while binding it
    Ref<Transform> target;
    Vec3 bindPosition{0};
    Quat bindRotation{1, 0, 0, 0};
  };
  void EnsureRuntime();  // parameter values and bindings for the controller in use
  void Bind();
  void EnterState(int state, float fade);
  bool TryTransitions();
  void ApplyPose();
  void QueueEvents(int clip, double from, double to, AnimatorSystem& system);
  // The clip's own time at state time t: wrapped for a looping clip, held at its end otherwise.
  float ClipTime(int clip, double t) const;
  // The pose of one joint at clip time `local` (ClipTime), the bind pose where unkeyed.
  void Sample(int clip, float local, std::size_t binding, Vec3& pos, Quat& rot) const;
  void RestoreBindPose();
  int ParamIndex(const std::string& name, AnimatorParameterType type) const;

  AnimatorSystem* system_ = nullptr;
  int32_t listIndex_ = -1;
  const AnimatorController* bound_ = nullptr;  // controller the runtime state belongs to
  CacheVector<int> values_;                    // per parameter: int value or trigger set (1)
  CacheVector<Binding> bindings_;              // one per joint path used by any clip
  CacheVector<int> curveOfBinding_;            // clip-major, per binding: curve index or -1
  int state_ = -1;
  double time_ = 0;        // seconds in the state (not wrapped: loops count on)
  bool entered_ = false;  // events at time 0 of a fresh state are due
  int fadeFrom_ = -1;
  double fadeFromTime_ = 0;
  float fadeDuration_ = 0;
  float fadeElapsed_ = 0;
};

}  // namespace gw
