#pragma once
// The engine-owned list of running tweens (see Tween.h for the game's view).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

namespace gw {

class TweenSystem final : public EngineSystem {
 public:
  enum class Target : uint8_t { Position, LocalPosition, LocalScale, Color, Value };

  struct State {
    uint64_t id = 0;
    Ref<Entity> entity;
    Target target = Target::Position;
    uint8_t axisMask = 7;  // x=1, y=2, z=4 for position and scale
    Vec4 from{0}, to{0};   // colours as r, g, b, a; values in x
    float duration = 0;
    float delay = 0;
    double elapsed = 0;    // seconds of tween time after the delay
    double waited = 0;     // seconds of the delay spent
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    bool begun = false;    // start value taken
    bool killed = false;
    uint64_t createdFrame = 0;
    std::function<gw::Color()> getColor;
    std::function<void(gw::Color)> setColor;
    std::function<void(float)> setValue;
    std::function<void()> onComplete;
  };

  uint64_t Add(State s);
  State* Find(uint64_t id);
  int Cancel(const Entity& e);
  int Count(const Entity& e) const;
  int activeCount() const;

  void OnAnimate() override;

 private:
  void Apply(State& s, float fraction);
  std::vector<State> tweens_;
  uint64_t nextId_ = 1;
  bool advancing_ = false;
};

}  // namespace gw
