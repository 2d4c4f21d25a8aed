/*
 * Starts endless ping-pong tweens on the entity and leaves them to the tween library to run.
 * MyStartR builds on the local-height MyStart and adds a colour tween.
 */
#include "scenery/FloatTween.h"

#include "platform/core/Entity.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tween.h"

namespace gw {

GW_REGISTER(FloatTween)

namespace {
constexpr float kCycle = 1;  // seconds up (then the same down)
}

// MyStart is overloaded; scene events call operations without an argument, so the name goes to
// that one.
void FloatTween::Reflect(TypeBuilder<FloatTween>& t) {
  t.Fields<&FloatTween::go>()
      .Method<static_cast<void (FloatTween::*)()>(&FloatTween::MyStart)>("MyStart")
      .Methods<&FloatTween::MyStartR>();
}

void FloatTween::MyStart() {
  go = &entity();
  // The target height is fixed at the call: started at a world height of 3, the entity swings
  // between 3 and 4.
  Tween::MoveY(entity(), transform().position().y + 1, kCycle).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::PingPong);
}

void FloatTween::MyStart(float y) {
  go = &entity();
  Tween::LocalMoveY(entity(), transform().localPosition().y + y, kCycle)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::PingPong);
}

void FloatTween::MyStartR(float y) {
  MyStart(y);
  Renderer* renderer = GetComponent<Renderer>();
  // Without a renderer the entity still bobs, as that tween has already started.
  if (!renderer) return;
  // The callbacks run long after this method returns, so they hold a Ref and check it and the
  // material on each call. The delay of kCycle starts the colour pulse one second after the
  // bobbing.
  Ref<Renderer> held = renderer;
  Tween::Color(
      entity(), [held] { return held && held->material() ? held->material()->color() : Color{1, 1, 1, 1}; },
      [held](Color c) {
        if (held && held->material()) held->material()->SetColor(c);
      },
      Color{1, 0, 0, 1}, kCycle)
      .SetEase(Ease::InOutSine)
      .SetLoops(-1, LoopType::PingPong)
      .SetDelay(kCycle);
}

}  // namespace gw
