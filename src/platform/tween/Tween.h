#pragma once
// Tweens: a value moved from its present state to a goal over a duration, with easing, loops
// and a delay. Every tween belongs to an entity; Tween::Cancel(entity) stops them all, and a
// tween whose entity is destroyed ends silently. Tweens advance in the frame's animation step,
// on scaled time unless SetUnscaled(); a tween made during a frame first moves in the next one.
// The start value is read when the tween begins to move (after its delay).
//
//   Tween::MoveZ(camera, 50, 10).SetLoops(-1, LoopType::PingPong);
//   Tween::Scale(marker, {10, 4, 10}, 1).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Restart);
//   Tween::Cancel(camera);
//
// Loops count whole cycles: 1 (the default) plays once, n plays n cycles, -1 repeats until
// cancelled. Restart jumps back to the start value at each cycle; PingPong runs every second
// cycle backward. A finished tween leaves the value at the end of its last cycle.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace gw {

class Entity;

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack,
};
template <>
struct EnumNames<Ease> {
  static constexpr std::array<const char*, 13> names{
      "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad",
      "InCubic", "OutCubic", "InOutCubic", "InBack", "OutBack", "InOutBack"};
};
// The eased fraction for t in 0..1 (0 at 0, 1 at 1).
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, PingPong };
template <>
struct EnumNames<LoopType> {
  static constexpr std::array<const char*, 2> names{"Restart", "PingPong"};
};

// A handle to a running tween; every call is a no-op once the tween has ended.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint64_t id) : id_(id) {}

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetUnscaled(bool unscaled = true);
  TweenHandle& OnComplete(std::function<void()> fn);  // after a finite tween's last cycle
  void Kill();  // stops it where it is; no completion callback
  bool IsActive() const;
  uint64_t id() const { return id_; }

 private:
  uint64_t id_ = 0;
};

class Tween {
 public:
  // World position, one axis or all three.
  static TweenHandle MoveX(Entity& e, float to, float duration);
  static TweenHandle MoveY(Entity& e, float to, float duration);
  static TweenHandle MoveZ(Entity& e, float to, float duration);
  static TweenHandle Move(Entity& e, Vec3 to, float duration);
  // Local position (relative to the parent).
  static TweenHandle LocalMoveX(Entity& e, float to, float duration);
  static TweenHandle LocalMoveY(Entity& e, float to, float duration);
  static TweenHandle LocalMoveZ(Entity& e, float to, float duration);
  static TweenHandle LocalMove(Entity& e, Vec3 to, float duration);
  // Local scale.
  static TweenHandle Scale(Entity& e, Vec3 to, float duration);
  // A colour reached through the caller's accessors (a material, a widget, a light).
  static TweenHandle Color(Entity& e, std::function<gw::Color()> get, std::function<void(gw::Color)> set,
                           gw::Color to, float duration);
  // Any float: `set` receives from..to along the curve.
  static TweenHandle Value(Entity& e, float from, float to, float duration, std::function<void(float)> set);

  // Stops every tween on the entity where it is; returns how many.
  static int Cancel(Entity& e);
  static bool IsTweening(const Entity& e);
  static int Count(const Entity& e);
};

}  // namespace gw
