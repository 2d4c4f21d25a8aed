#pragma once
// Engine-owned animation state: the enabled animators and the frame's queue of clip events.
// OnAnimate, after the frame's routines and deferred calls, advances every animator by the frame
// time, then delivers the queued events as named messages, so handlers may enable, disable or
// spawn animators safely.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"

namespace gw {

class Animator;
class AnimatorController;

class AnimatorSystem final : public EngineSystem {
 public:
  AnimatorSystem();
  ~AnimatorSystem() override;

  void Register(Animator& a);
  void Unregister(Animator& a);
  int animatorCount() const { return static_cast<int>(animators_.size()); }

  void QueueEvent(Animator& a, const std::shared_ptr<AnimatorController>& controller, int clip, MessageId id);
  void OnAnimate() override;
  // Advance all animators by `dt` and deliver their events.
  void Tick(float dt);

 private:
  struct PendingEvent {
    Ref<Animator> animator;
    std::shared_ptr<AnimatorController> controller;  // keeps the clip alive through delivery
    int clip = -1;
    MessageId id;
  };
  void Deliver(const PendingEvent& e);
  // Animators enabled and clip events queued in a frame before the lists grow: enemies' and
  // effects' animators register as they wake in play, and a fight queues many events at once.
  static constexpr std::size_t kAnimatorRoom = 128;
  static constexpr std::size_t kEventRoom = 64;

  std::vector<Animator*> animators_;  // each unregisters itself
  std::vector<PendingEvent> events_;
  std::vector<PendingEvent> delivering_;
};

}  // namespace gw
