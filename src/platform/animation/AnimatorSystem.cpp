/*
 * Runs the registered animators and turns queued clip events into messages on their entities. A
 * tick hands this system to each animator as it advances, then empties the queue in the order it
 * was filled. Every listed animator stores its own list position, which registering and
 * unregistering keep in step.
 */
#include "platform/animation/AnimatorSystem.h"

#include "platform/animation/Animator.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace gw {

AnimatorSystem::AnimatorSystem() {
  animators_.reserve(kAnimatorRoom);
  events_.reserve(kEventRoom);
  delivering_.reserve(kEventRoom);  // the two queues swap, so both keep the room
}

AnimatorSystem::~AnimatorSystem() {
  for (Animator* a : animators_) {
    a->system_ = nullptr;
    a->listIndex_ = -1;
  }
}

void AnimatorSystem::Register(Animator& a) {
  if (a.system_ == this) return;
  a.system_ = this;
  a.listIndex_ = static_cast<int32_t>(animators_.size());
  animators_.push_back(&a);
}

// Constant-time removal that does not keep order: of five animators, removing index 1 moves the
// one at 4 into its place. For the last entry the move is onto itself, so its index is cleared
// only afterwards.
void AnimatorSystem::Unregister(Animator& a) {
  if (a.system_ != this) return;
  auto i = static_cast<std::size_t>(a.listIndex_);
  animators_[i] = animators_.back();
  animators_[i]->listIndex_ = static_cast<int32_t>(i);
  animators_.pop_back();
  a.system_ = nullptr;
  a.listIndex_ = -1;
}

void AnimatorSystem::QueueEvent(Animator& a, const std::shared_ptr<AnimatorController>& controller, int clip,
                                MessageId id) {
  events_.push_back({Ref<Animator>(&a), controller, clip, id});
}

void AnimatorSystem::OnAnimate() { Tick(Time::deltaTime()); }

void AnimatorSystem::Tick(float dt) {
  if (dt > 0) {
    // Advancing calls no game code, so the list cannot change under us; delivery can.
    for (Animator* a : animators_) a->Advance(dt, *this);
  }
  // Events queued by a handler land in the other list and wait for the next tick, leaving this
  // loop's list unchanged.
  delivering_.swap(events_);
  for (const auto& e : delivering_) Deliver(e);
  delivering_.clear();
}

void AnimatorSystem::Deliver(const PendingEvent& e) {
  Animator* a = e.animator.get();
  if (!a) return;
  Entity& entity = a->entity();
  if (!entity.activeInHierarchy()) return;  // nothing is delivered to an inactive entity
  bool received = false;
  for (const auto& c : entity.components())
    if (c->GetType().FindMethod(e.id)) {
      received = true;
      break;
    }
  if (!received) {
    const AnimationClip& clip = e.controller->clips[static_cast<std::size_t>(e.clip)];
    // The flag sits on the shared clip, so one report covers all its events and animators.
    if (!clip.reportedMissingReceiver) {
      clip.reportedMissingReceiver = true;
      Log::Error("Animation event \"" + e.id.name() + "\" of clip \"" + clip.name + "\" has no receiver on \"" +
                     entity.name + "\"",
                 &entity);
    }
    return;
  }
  entity.SendMessage(e.id, {}, SendMessageOptions::DontRequireReceiver);
}

}  // namespace gw
