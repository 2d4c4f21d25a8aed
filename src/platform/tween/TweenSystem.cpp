/*
 * Advances the running tweens once per animation step. OnAnimate spends the delay, takes the start
 * value, works out the cycle and the position in it, and passes the eased fraction to Apply, which
 * writes the target. Getters, setters and completion callbacks may add tweens and so move the
 * vector's storage. Ending or cancelling only sets killed; entries are erased after the loop, so
 * indexes hold throughout.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/Time.h"

namespace gw {

uint64_t TweenSystem::Add(State s) {
  s.id = nextId_++;
  s.createdFrame = Time::frameCount();
  tweens_.push_back(std::move(s));
  return tweens_.back().id;
}

TweenSystem::State* TweenSystem::Find(uint64_t id) {
  // Ids only grow and tweens are kept in the order they were made.
  auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id, [](const State& s, uint64_t v) { return s.id < v; });
  // A missing id lands on the next larger one: with 3, 5 and 8 stored, 4 finds 5 and gives null.
  return it != tweens_.end() && it->id == id ? &*it : nullptr;
}

int TweenSystem::Cancel(const Entity& e) {
  int n = 0;
  for (State& s : tweens_)
    if (!s.killed && s.entity.get() == &e) {
      s.killed = true;
      ++n;
    }
  return n;
}

int TweenSystem::Count(const Entity& e) const {
  int n = 0;
  for (const State& s : tweens_)
    if (!s.killed && s.entity.get() == &e) ++n;
  return n;
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (const State& s : tweens_)
    if (!s.killed && s.entity) ++n;
  return n;
}

namespace {
Vec4 Read(const TweenSystem::State& s, Transform& t) {
  switch (s.target) {
    case TweenSystem::Target::Position: return Vec4(t.position(), 0);
    case TweenSystem::Target::LocalPosition: return Vec4(t.localPosition(), 0);
    case TweenSystem::Target::LocalScale: return Vec4(t.localScale(), 0);
    case TweenSystem::Target::Color: {
      Color c = s.getColor ? s.getColor() : Color();
      return Vec4(c.r, c.g, c.b, c.a);
    }
    case TweenSystem::Target::Value: return s.from;
  }
  return Vec4(0);
}
}  // namespace

void TweenSystem::Apply(State& s, float f) {
  Entity* e = s.entity.get();
  if (!e) return;
  Vec4 v = s.from + (s.to - s.from) * f;
  Transform& t = e->transform();
  // Starts from the current value and replaces only the masked axes, so MoveX and MoveZ can run
  // together on one entity.
  auto merge = [&](Vec3 cur) {
    for (int i = 0; i < 3; ++i)
      if (s.axisMask & (1u << i)) cur[i] = v[i];
    return cur;
  };
  switch (s.target) {
    case Target::Position: t.SetPosition(merge(t.position())); break;
    case Target::LocalPosition: t.SetLocalPosition(merge(t.localPosition())); break;
    case Target::LocalScale: t.SetLocalScale(merge(t.localScale())); break;
    case Target::Color:
      if (s.setColor) s.setColor(Color(v.x, v.y, v.z, v.w));
      break;
    case Target::Value:
      if (s.setValue) s.setValue(v.x);
      break;
  }
}

void TweenSystem::OnAnimate() {
  // A nested call would erase entries under the outer loop.
  if (advancing_) return;
  advancing_ = true;
  const uint64_t frame = Time::frameCount();
  const float scaled = Time::deltaTime();
  const float unscaled = Time::unscaledDeltaTime();
  // Index loop: a completion callback may add tweens (appended, so they are reached but skipped
  // as made this frame) — never hold a reference across a callback.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i].killed || tweens_[i].createdFrame == frame) continue;
    if (!tweens_[i].entity) {
      tweens_[i].killed = true;  // its entity is gone
      continue;
    }
    State& w = tweens_[i];
    double dt = w.unscaled ? unscaled : scaled;
    if (w.waited < w.delay) {
      w.waited += dt;
      if (w.waited < w.delay) continue;
      // With delay 0.5, waited 0.48 and a step of 0.05, 0.03 goes to movement.
      dt = w.waited - w.delay;  // the part of this frame after the delay
    }
    if (!w.begun) {
      Vec4 from = Read(w, w.entity->transform());
      State& again = tweens_[i];  // a colour getter may have made tweens
      again.from = from;
      again.begun = true;
    }
    State& s = tweens_[i];
    s.elapsed += dt;
    const double dur = s.duration;
    const bool infinite = s.loops < 0;
    const double total = infinite ? 0.0 : dur * s.loops;
    bool done = !infinite && s.elapsed >= total;
    double cyclePos;
    long long cycle;
    if (dur <= 0.0) {
      // A zero duration has no position to divide out: a finite tween ends at once, an endless one
      // reapplies its end value each step.
      cycle = done || infinite ? std::max(0, s.loops - 1) : 0;
      cyclePos = 1.0;
      done = !infinite;
    } else if (done) {
      // Pins the end of the last cycle. With duration 2 and 3 loops, elapsed 6.1 would otherwise
      // fall into a fourth cycle.
      cycle = s.loops - 1;
      cyclePos = 1.0;
    } else {
      cycle = static_cast<long long>(std::floor(s.elapsed / dur));
      cyclePos = (s.elapsed - static_cast<double>(cycle) * dur) / dur;
    }
    float frac = static_cast<float>(cyclePos);
    // Flipped before easing, so the way back retraces the same curve: 0.25 into cycle 1 becomes
    // 0.75.
    if (s.loopType == LoopType::PingPong && (cycle % 2) == 1) frac = 1.0f - frac;
    Apply(s, Evaluate(s.ease, frac));
    if (done) {
      State& fin = tweens_[i];  // setters may have made tweens
      // Marked first, and the callback moved to a local, so the callback sees the tween as ended
      // and is not disturbed when the list grows.
      fin.killed = true;
      std::function<void()> cb = std::move(fin.onComplete);
      if (cb) cb();
    }
  }
  std::erase_if(tweens_, [](const State& s) { return s.killed; });
  advancing_ = false;
}

}  // namespace gw
