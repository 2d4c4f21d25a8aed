/*
 * Queues pointer and binding input, then turns it into press, release and click calls on widget
 * components. The feeders only append to queue_; ProcessQueued drains it in order through Handle.
 * A press finds its target by hit testing, or takes the bound widget, and is remembered in held_
 * under the pointer id until Up removes it. Hit testing walks the draw list backwards, so what is
 * drawn on top is hit first. Handlers may feed more input or destroy widgets, so targets are kept
 * as Ref and checked again before a click.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/core/Entity.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace gw {

// Room for every finger, key binding and gamepad button at once, so that input during play does
// not grow these lists.
EventSystem::EventSystem() {
  queue_.reserve(64);
  processing_.reserve(64);  // the two trade places every frame: both need the room
  held_.reserve(32);
}

EventSystem& EventSystem::Get() { return Engine::Get().GetSystem<EventSystem>(); }

// ---- input ---------------------------------------------------------------------------------

void EventSystem::PointerDown(int pointerId, Vec2 screenPos, PointerButton button) {
  queue_.push_back({Kind::Down, pointerId, screenPos, button, nullptr, false});
}

void EventSystem::PointerMove(int pointerId, Vec2 screenPos) {
  queue_.push_back({Kind::Move, pointerId, screenPos, PointerButton::Left, nullptr, false});
}

void EventSystem::PointerUp(int pointerId, Vec2 screenPos) {
  // Handling an up reads only the id and position; the button reported on release is the one
  // stored at press.
  queue_.push_back({Kind::Up, pointerId, screenPos, PointerButton::Left, nullptr, true});
}

void EventSystem::Tap(Vec2 screenPos, int pointerId) {
  PointerDown(pointerId, screenPos);
  PointerUp(pointerId, screenPos);
}

void EventSystem::PressWidget(Entity& widget, int pointerId) {
  queue_.push_back({Kind::PressWidget, pointerId, Vec2(0), PointerButton::Left, Ref<Entity>(&widget), false});
}

void EventSystem::ReleaseWidget(int pointerId, bool click) {
  queue_.push_back({Kind::ReleaseWidget, pointerId, Vec2(0), PointerButton::Left, nullptr, click});
}

void EventSystem::ClickWidget(Entity& widget, int pointerId) {
  PressWidget(widget, pointerId);
  ReleaseWidget(pointerId, true);
}

void EventSystem::OnInput() { ProcessQueued(); }

void EventSystem::ProcessQueued() {
  if (processingActive_) return;  // a handler fed more input: the loop below takes it
  processingActive_ = true;
  while (!queue_.empty()) {
    processing_.clear();
    // Handlers append to queue_ while processing_ is being walked, so the two must be separate;
    // the swap also keeps the capacity of both buffers.
    std::swap(processing_, queue_);
    for (const Queued& q : processing_) Handle(q);
  }
  processing_.clear();
  processingActive_ = false;
}

void EventSystem::Handle(const Queued& q) {
  switch (q.kind) {
    case Kind::Down: {
      Entity* target = PressTargetAt(q.position);
      Down(q.pointerId, q.position, q.button, target, false);
      break;
    }
    case Kind::Move:
      if (Held* h = FindHeld(q.pointerId)) h->data.position = q.position;
      break;
    case Kind::Up:
      Up(q.pointerId, q.position, true, true);
      break;
    case Kind::PressWidget: {
      Entity* w = q.widget.get();
      if (!w || !w->activeInHierarchy()) break;
      Vec2 centre(0);
      if (auto* rt = w->GetComponent<RectTransform>()) centre = rt->screenRect().center();
      Down(q.pointerId, centre, PointerButton::Left, w, true);
      break;
    }
    case Kind::ReleaseWidget: {
      Held* h = FindHeld(q.pointerId);
      // A binding has no position of its own, so the release reuses the last one stored for the
      // pointer and skips the over-target test.
      Up(q.pointerId, h ? h->data.position : Vec2(0), q.click, false);
      break;
    }
  }
}

EventSystem::Held* EventSystem::FindHeld(int pointerId) {
  for (Held& h : held_)
    if (h.pointerId == pointerId) return &h;
  return nullptr;
}

Entity* EventSystem::pressedTarget(int pointerId) const {
  for (const Held& h : held_)
    if (h.pointerId == pointerId) {
      Entity* e = h.target.get();
      // An inactive target reads as null, though its entry stays until the up.
      return e && e->activeInHierarchy() ? e : nullptr;
    }
  return nullptr;
}

void EventSystem::Down(int pointerId, Vec2 pos, PointerButton button, Entity* target, bool bound) {
  // A second down without an up (a lost release): let go of the first press quietly.
  if (FindHeld(pointerId)) Up(pointerId, pos, false, false);
  // A press on nothing leaves no entry, so its later up is ignored.
  if (!target) return;
  PointerEventData data;
  data.position = pos;
  data.pressPosition = pos;
  data.pointerId = pointerId;
  data.button = button;
  data.target = target;
  // Recorded before delivery, so a press handler already sees the pointer as held.
  held_.push_back({pointerId, Ref<Entity>(target), data, bound});
  Deliver(*target, data, true);
}

void EventSystem::Up(int pointerId, Vec2 pos, bool click, bool requireOver) {
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.pointerId == pointerId; });
  if (it == held_.end()) return;
  Held held = *it;
  held_.erase(it);  // before any handler runs, so handlers see the pointer released
  Entity* target = held.target.get();
  if (!target || !target->activeInHierarchy()) return;
  held.data.position = pos;
  held.data.target = target;
  Deliver(*target, held.data, false);
  if (!click) return;
  target = held.target.get();  // an up handler may have destroyed it
  if (!target || !target->activeInHierarchy()) return;
  // Compares resolved press targets rather than raw hits, so releasing over another child of the
  // same Button still clicks.
  if (requireOver && PressTargetAt(pos) != target) return;
  deliverScratch_.clear();
  for (auto& c : target->components())
    if (auto* b = Entity::Cast<Button>(c.get())) deliverScratch_.emplace_back(b);
  // Copy: a click handler may press another widget through this system.
  std::vector<Ref<Component>> buttons;
  buttons.swap(deliverScratch_);
  for (auto& ref : buttons)
    if (auto* b = static_cast<Button*>(ref.get())) b->Press();
  buttons.clear();
  deliverScratch_.swap(buttons);
}

void EventSystem::Deliver(Entity& target, const PointerEventData& data, bool down) {
  // Borrows the scratch buffer by swapping, to reuse its capacity. The component list is copied
  // first because a handler may change it; enabled and active are tested just before each call for
  // the same reason.
  std::vector<Ref<Component>> comps;
  comps.swap(deliverScratch_);
  comps.clear();
  for (auto& c : target.components()) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || !c->enabled() || !c->entity().activeInHierarchy()) continue;
    if (down)
      c->OnPointerDown(data);
    else
      c->OnPointerUp(data);
  }
  comps.clear();
  deliverScratch_.swap(comps);
}

// ---- hit testing and draw order ------------------------------------------------------------

void EventSystem::AddCanvas(Canvas* canvas) {
  // A repeated add keeps the first order number; removing and adding again gives a higher one,
  // which draws above canvases of equal sortingOrder.
  for (auto& e : canvases_)
    if (e.canvas == canvas) return;
  canvases_.push_back({Ref<Canvas>(canvas), nextCanvasOrder_++});
}

void EventSystem::RemoveCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [&](const CanvasEntry& e) { return !e.canvas || e.canvas == canvas; });
}

namespace {
// Lists a parent before its children, so children cover their parent and later siblings cover
// earlier ones. An inactive entity cuts off its whole subtree.
void CollectTree(const Entity& e, std::vector<Graphic*>& out) {
  if (!e.activeInHierarchy()) return;
  for (auto& c : e.components())
    if (auto* g = Entity::Cast<Graphic>(c.get()); g && g->enabled() && g->rectTransform()) out.push_back(g);
  for (Transform* child : e.transform().children()) CollectTree(child->entity(), out);
}
}  // namespace

void EventSystem::CollectDrawList(std::vector<Graphic*>& out) {
  out.clear();
  canvasScratch_.clear();
  for (auto& e : canvases_) {
    Canvas* c = e.canvas.get();
    // Only root canvases start a walk: a nested one is reached through its ancestor and would
    // otherwise be listed twice.
    if (c && c->isActiveAndEnabled() && c->isRootCanvas()) canvasScratch_.push_back(e);
  }
  // Registration order breaks ties, so a plain sort is stable here and takes no buffer (this runs
  // every drawn frame and on every pointer event).
  std::sort(canvasScratch_.begin(), canvasScratch_.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    int sa = a.canvas->sortingOrder, sb = b.canvas->sortingOrder;
    return sa != sb ? sa < sb : a.order < b.order;
  });
  for (auto& e : canvasScratch_) CollectTree(e.canvas->entity(), out);
}

Entity* EventSystem::Raycast(Vec2 screenPos) {
  CollectDrawList(drawScratch_);
  // Runs from the back of the list, since the last drawn is on top. Graphics with raycastTarget
  // off let the point through.
  for (auto it = drawScratch_.rbegin(); it != drawScratch_.rend(); ++it) {
    Graphic* g = *it;
    if (g->raycastTarget && g->rectTransform()->Contains(screenPos)) return &g->entity();
  }
  return nullptr;
}

Entity* EventSystem::PressTargetFor(Entity* hit) const {
  if (!hit) return nullptr;
  for (Entity* e = hit; e;) {
    // Checked before the canvas, so a Button on the root canvas entity itself still counts. Nested
    // canvases do not stop the climb.
    if (e->GetComponent<Button>()) return e;
    if (auto* c = e->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    Transform* p = e->transform().parent();
    e = p ? &p->entity() : nullptr;
  }
  return hit;
}

Entity* EventSystem::PressTargetAt(Vec2 screenPos) { return PressTargetFor(Raycast(screenPos)); }

// ---- screen and scene --------------------------------------------------------------------------

Vec2 EventSystem::screenSize() const {
  // A flag rather than a size test, so whatever size was set wins over the options.
  if (screenSizeSet_) return screenSize_;
  const EngineOptions& o = Engine::Get().options();
  return Vec2(static_cast<float>(o.screenWidth), static_cast<float>(o.screenHeight));
}

void EventSystem::SetScreenSize(Vec2 size) {
  screenSize_ = size;
  screenSizeSet_ = true;
}

// Presses are dropped without OnPointerUp; a later up for those pointers finds no entry and does
// nothing.
void EventSystem::OnSceneUnloading() { held_.clear(); }

}  // namespace gw
