#pragma once
// Turns pointer input (mouse, touch, a scripted pointer, keyboard/gamepad bindings) into press,
// release and click on widgets. Runs in the frame's input step (EngineSystem::OnInput), on
// unscaled time, so a paused game (time scale ~0) still takes clicks.
//
// Routing: a pointer goes down on the topmost raycast-target Graphic under it (draw order:
// canvases by sortingOrder, then depth first in hierarchy order, later siblings on top). The
// press target is the nearest entity from there up to the canvas that carries a Button; without
// one, the hit entity itself. Every enabled component of the target receives OnPointerDown; on
// release the same target receives OnPointerUp (wherever the pointer is then), and if the
// pointer is still over the target its Buttons raise onClick. A target that is deactivated or
// destroyed while held gets no release.
//
// Feeders call PointerDown/PointerMove/PointerUp (or PressWidget/ReleaseWidget for bindings).
// Input is queued and handled in order at the next input step; a feeder that runs inside the
// input step after the event system may call ProcessQueued() to have it handled at once.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEventData.h"

namespace gw {

class Graphic;
class Canvas;

class EventSystem final : public EngineSystem {
 public:
  EventSystem();
  static EventSystem& Get();  // Engine::Get().GetSystem<EventSystem>()

  // ---- raw pointer input (screen pixels, origin bottom left) ----
  void PointerDown(int pointerId, Vec2 screenPos, PointerButton button = PointerButton::Left);
  void PointerMove(int pointerId, Vec2 screenPos);
  void PointerUp(int pointerId, Vec2 screenPos);
  // A down and an up at the same spot, both handled in the same input step: one click.
  void Tap(Vec2 screenPos, int pointerId = kMouseLeftPointerId);

  // ---- bindings: press a widget directly, without hit testing ----
  // The widget entity is the press target (its Buttons press, its components get
  // OnPointerDown); position is the centre of its rect. Ignored if it is not active.
  void PressWidget(Entity& widget, int pointerId);
  // Releases what `pointerId` holds; with click, its Buttons raise onClick.
  void ReleaseWidget(int pointerId, bool click = true);
  // PressWidget then ReleaseWidget in the same input step (tests: "click this button").
  void ClickWidget(Entity& widget, int pointerId = kFirstBindingPointerId);

  void ProcessQueued();

  // ---- queries ----
  // Topmost raycast-target graphic's entity under the point, or null.
  Entity* Raycast(Vec2 screenPos);
  // The entity a press at this point would go to, or null.
  Entity* PressTargetAt(Vec2 screenPos);
  bool IsPointerOverWidget(Vec2 screenPos) { return Raycast(screenPos) != nullptr; }
  // What a pointer holds down now, or null.
  Entity* pressedTarget(int pointerId) const;
  bool IsPointerDown(int pointerId) const { return pressedTarget(pointerId) != nullptr; }

  // Every graphic to draw this frame, back to front (active, enabled, under an active root
  // canvas, with a rect transform). `out` is cleared first.
  void CollectDrawList(std::vector<Graphic*>& out);

  // Screen size in pixels; the engine options' size unless the window sets another.
  Vec2 screenSize() const;
  void SetScreenSize(Vec2 size);

  // Canvases register themselves while enabled.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

  void OnInput() override;
  void OnSceneUnloading() override;

 private:
  enum class Kind { Down, Move, Up, PressWidget, ReleaseWidget };
  struct Queued {
    Kind kind;
    int pointerId;
    Vec2 position;
    PointerButton button;
    Ref<Entity> widget;
    bool click;
  };
  struct Held {
    int pointerId;
    Ref<Entity> target;
    PointerEventData data;
    bool bound;  // pressed by a binding, not a real pointer
  };
  void Handle(const Queued& q);
  void Down(int pointerId, Vec2 pos, PointerButton button, Entity* target, bool bound);
  void Up(int pointerId, Vec2 pos, bool click, bool requireOver);
  Held* FindHeld(int pointerId);
  void Deliver(Entity& target, const PointerEventData& data, bool down);
  Entity* PressTargetFor(Entity* hit) const;

  std::vector<Queued> queue_;
  std::vector<Queued> processing_;
  struct CanvasEntry {
    Ref<Canvas> canvas;
    uint64_t order;  // registration sequence: ties of sortingOrder keep it
  };
  std::vector<Held> held_;
  std::vector<CanvasEntry> canvases_;
  uint64_t nextCanvasOrder_ = 1;
  std::vector<Graphic*> drawScratch_;
  std::vector<CanvasEntry> canvasScratch_;
  std::vector<Ref<Component>> deliverScratch_;
  Vec2 screenSize_{0, 0};
  bool screenSizeSet_ = false;
  bool processingActive_ = false;
};

}  // namespace gw
