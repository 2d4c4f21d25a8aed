/*
 * Turns tween progress into eased fractions and lets game code start, tune and stop tweens whose
 * state lives in TweenSystem. The makers funnel through Make, which fills a State and hands it to
 * Add; the handle that comes back carries only an id. Handle calls look that id up again through
 * Live, so they do nothing once the tween has ended. Chained settings are in place before the
 * first movement, because OnAnimate skips a tween in the frame that made it.
 */
#include "platform/tween/Tween.h"

#include <cmath>

#include "platform/core/Entity.h"
#include "platform/tween/TweenSystem.h"

namespace gw {

float Evaluate(Ease ease, float t) {
  t = math::Clamp01(t);
  using math::kPi;
  constexpr float kBack = 1.70158f;  // ~10% overshoot
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    // Two mirrored halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
    // The square term wins early, so the value first dips below 0: t = 0.5 gives about -0.088,
    // which Apply extrapolates to the far side of the start.
    case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1.0f;
      return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would halve the overshoot too; the larger constant makes
      // up for it.
      constexpr float c = kBack * 1.525f;
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c + 1.0f) * 2.0f * t - c)) * 0.5f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c + 1.0f) * (t * 2.0f - 2.0f) + c) + 2.0f) * 0.5f;
    }
  }
  return t;
}

// ---- handle ------------------------------------------------------------------------------------

namespace {
// Id 0 belongs to a default handle and is not issued by Add. Killed tweens stay listed until the
// end of OnAnimate, so they are filtered here. Use the pointer at once: a later Add may move the
// states.
TweenSystem::State* Live(uint64_t id) {
  if (id == 0) return nullptr;
  TweenSystem::State* s = Engine::Get().GetSystem<TweenSystem>().Find(id);
  return s && !s->killed ? s : nullptr;
}
}  // namespace

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto* s = Live(id_)) s->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (auto* s = Live(id_)) {
    s->loops = loops == 0 ? 1 : loops;  // 0 cycles would be no tween at all; play once
    s->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // OnAnimate compares this with the time waited on each step, so a longer delay set on a moving
  // tween holds it there until the wait is served.
  if (auto* s = Live(id_)) s->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (auto* s = Live(id_)) s->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (auto* s = Live(id_)) s->onComplete = std::move(fn);
  return *this;
}

void TweenHandle::Kill() {
  if (auto* s = Live(id_)) s->killed = true;
}

bool TweenHandle::IsActive() const { return Live(id_) != nullptr; }

// ---- makers ------------------------------------------------------------------------------------

namespace {
TweenHandle Make(Entity& e, TweenSystem::Target target, uint8_t axes, Vec4 to, float duration) {
  TweenSystem::State s;
  s.entity = &e;
  s.target = target;
  s.axisMask = axes;
  s.to = to;
  s.duration = std::max(0.0f, duration);
  return TweenHandle(Engine::Get().GetSystem<TweenSystem>().Add(std::move(s)));
}
Vec4 V(Vec3 v) { return Vec4(v, 0.0f); }
// The unused slots stay 0 and are not applied, provided the caller's mask is 1 << i, as in MoveZ
// with mask 4 and index 2.
Vec4 Axis(int i, float v) {
  Vec4 r(0);
  r[i] = v;
  return r;
}
}  // namespace

TweenHandle Tween::MoveX(Entity& e, float to, float d) { return Make(e, TweenSystem::Target::Position, 1, Axis(0, to), d); }
TweenHandle Tween::MoveY(Entity& e, float to, float d) { return Make(e, TweenSystem::Target::Position, 2, Axis(1, to), d); }
TweenHandle Tween::MoveZ(Entity& e, float to, float d) { return Make(e, TweenSystem::Target::Position, 4, Axis(2, to), d); }
TweenHandle Tween::Move(Entity& e, Vec3 to, float d) { return Make(e, TweenSystem::Target::Position, 7, V(to), d); }
TweenHandle Tween::LocalMoveX(Entity& e, float to, float d) {
  return Make(e, TweenSystem::Target::LocalPosition, 1, Axis(0, to), d);
}
TweenHandle Tween::LocalMoveY(Entity& e, float to, float d) {
  return Make(e, TweenSystem::Target::LocalPosition, 2, Axis(1, to), d);
}
TweenHandle Tween::LocalMoveZ(Entity& e, float to, float d) {
  return Make(e, TweenSystem::Target::LocalPosition, 4, Axis(2, to), d);
}
TweenHandle Tween::LocalMove(Entity& e, Vec3 to, float d) { return Make(e, TweenSystem::Target::LocalPosition, 7, V(to), d); }
TweenHandle Tween::Scale(Entity& e, Vec3 to, float d) { return Make(e, TweenSystem::Target::LocalScale, 7, V(to), d); }

TweenHandle Tween::Color(Entity& e, std::function<gw::Color()> get, std::function<void(gw::Color)> set, gw::Color to,
                         float d) {
  TweenHandle h = Make(e, TweenSystem::Target::Color, 15, Vec4(to.r, to.g, to.b, to.a), d);
  // Make knows nothing of the accessors, so they are added to the stored state; the tween does not
  // move before the next frame.
  if (auto* s = Live(h.id())) {
    s->getColor = std::move(get);
    s->setColor = std::move(set);
  }
  return h;
}

TweenHandle Tween::Value(Entity& e, float from, float to, float d, std::function<void(float)> set) {
  TweenHandle h = Make(e, TweenSystem::Target::Value, 1, Vec4(to, 0, 0, 0), d);
  if (auto* s = Live(h.id())) {
    // Known up front, so Read hands this back instead of sampling anything.
    s->from = Vec4(from, 0, 0, 0);
    s->setValue = std::move(set);
  }
  return h;
}

int Tween::Cancel(Entity& e) { return Engine::Get().GetSystem<TweenSystem>().Cancel(e); }
bool Tween::IsTweening(const Entity& e) { return Count(e) > 0; }
int Tween::Count(const Entity& e) { return Engine::Get().GetSystem<TweenSystem>().Count(e); }

}  // namespace gw
