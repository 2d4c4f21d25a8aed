#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

#include "platform/core/DataNode.h"
#include "platform/core/Entity.h"
#include "platform/core/Float4.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/EventSystem.h"

namespace gw {

namespace {
// A camera's six planes laid out four to a register, for the box test that the visibility pass
// makes of every renderer every frame. Each lane does what Frustum::Intersects does for its plane,
// in its order ((n·c + d) + |n|·e, each dot product summed x, y, z), so the verdicts are the same;
// the two spare lanes hold a plane that everything is inside of.
struct FrustumLanes {
  Float4 nx[2], ny[2], nz[2], ax[2], ay[2], az[2], d[2];

  explicit FrustumLanes(const Frustum& f) {
    for (int g = 0; g < 2; ++g)
      for (int k = 0; k < 4; ++k) {
        const int i = g * 4 + k;
        const Vec4 p = i < 6 ? f.planes[static_cast<std::size_t>(i)] : Vec4(0, 0, 0, 1);
        nx[g][k] = p.x;
        ny[g][k] = p.y;
        nz[g][k] = p.z;
        ax[g][k] = std::abs(p.x);
        ay[g][k] = std::abs(p.y);
        az[g][k] = std::abs(p.z);
        d[g][k] = p.w;
      }
  }

  bool Intersects(const Bounds& b) const {
    Mask4 outside{0, 0, 0, 0};
    for (int g = 0; g < 2; ++g) {
      const Float4 along = nx[g] * b.center.x + ny[g] * b.center.y + nz[g] * b.center.z;
      const Float4 reach = ax[g] * b.extents.x + ay[g] * b.extents.y + az[g] * b.extents.z;
      outside |= (along + d[g]) + reach < 0.0f;
    }
    return !(outside[0] | outside[1] | outside[2] | outside[3]);
  }
};
}  // namespace

// Each registered item knows its index (slot_ = -1 when not registered), so membership tests
// and removal are O(1).
template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T* item) {
  if (item->slot_ >= 0) return;
  item->slot_ = static_cast<int32_t>(list.size());
  list.push_back(item);
}
// Swap-removal where order does not matter (renderers, particles, shadows).
template <class T>
void RenderSystem::SwapRemove(std::vector<T*>& list, T* item) {
  if (item->slot_ < 0) return;
  auto i = static_cast<std::size_t>(item->slot_);
  list[i] = list.back();
  list[i]->slot_ = static_cast<int32_t>(i);
  list.pop_back();
  item->slot_ = -1;
}
// Order-keeping removal where order decides ties (the first enabled main camera, the draw order
// of equal-depth cameras, which light counts as the sun).
template <class T>
void RenderSystem::OrderedRemove(std::vector<T*>& list, T* item) {
  if (item->slot_ < 0) return;
  list.erase(list.begin() + item->slot_);
  for (std::size_t i = static_cast<std::size_t>(item->slot_); i < list.size(); ++i) list[i]->slot_ = static_cast<int32_t>(i);
  item->slot_ = -1;
}

RenderSystem::RenderSystem() {
  // The visibility pass copies the renderers and lists the visible ones every frame; with room
  // for a busy level up front, a new high of renderers in a fight does not take the heap.
  renderers_.reserve(2048);
  spareParticles_.reserve(64);
  particles_.reserve(256);
  lights_.reserve(256);  // lamps and muzzle flashes come on and off all through a fight
  blobs_.reserve(256);
  snapshot_.reserve(2048);
  visible_.reserve(2048);
}
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Find() {
  Engine* e = Engine::TryGet();
  return e ? e->FindSystem<RenderSystem>() : nullptr;
}

void RenderSystem::Add(Camera* c) { AddTo(cameras_, c); }
void RenderSystem::Remove(Camera* c) {
  OrderedRemove(cameras_, c);
  if (current_ == c) current_ = nullptr;
}
void RenderSystem::Add(Renderer* r) {
  AddTo(renderers_, r);
  snapshot_.reserve(renderers_.capacity());
  visible_.reserve(renderers_.capacity());
}
void RenderSystem::Remove(Renderer* r) { SwapRemove(renderers_, r); }
void RenderSystem::Add(Light* l) { AddTo(lights_, l); }
void RenderSystem::Remove(Light* l) { OrderedRemove(lights_, l); }
void RenderSystem::Add(ParticleSystem* p) { AddTo(particles_, p); }
void RenderSystem::Remove(ParticleSystem* p) { SwapRemove(particles_, p); }
void RenderSystem::Add(BlobShadow* b) { AddTo(blobs_, b); }
void RenderSystem::Remove(BlobShadow* b) { SwapRemove(blobs_, b); }

bool RenderSystem::OpenWindow(const WindowOptions& options) {
  auto window = Window::Open(options, Engine::Get().GetSystem<InputSystem>());
  if (!window) return false;
  auto backend = MakeGlBackend(*window);
  if (!backend) return false;
  backend_.reset();  // a window opened again: the old backend goes first, with its context
  window_ = std::move(window);
  backend_ = std::move(backend);
  if (!drawList_) drawList_ = std::make_unique<DrawList>();
  if (!uiList_) uiList_ = std::make_unique<UiDrawList>();
  return true;
}

bool RenderSystem::hasWindow() const { return backend_ != nullptr; }

bool RenderSystem::PumpEvents() { return window_ ? window_->PumpEvents() : true; }

void RenderSystem::Present() {
  if (window_) window_->Present(Time::targetFrameRate());
}

void RenderSystem::Finish() {
  if (backend_) backend_->Finish();
}

void RenderSystem::TimeDraws(DrawTimes* times) {
  if (backend_) backend_->TimeDraws(times);
}

void RenderSystem::SetFullscreen(bool on) {
  if (window_) window_->SetFullscreen(on);
}
bool RenderSystem::fullscreen() const { return window_ && window_->fullscreen(); }

void RenderSystem::OnAnimate() {
  float dt = Time::deltaTime();
  for (std::size_t i = 0; i < particles_.size(); ++i) particles_[i]->Simulate(dt);
}

void RenderSystem::TakeParticleBuffer(std::vector<Particle>& into, std::size_t capacity) {
  into.clear();
  // The smallest spare that holds them all, so that a small effect leaves the big ones.
  std::size_t pick = spareParticles_.size();
  for (std::size_t i = 0; i < spareParticles_.size(); ++i)
    if (spareParticles_[i].capacity() >= capacity &&
        (pick == spareParticles_.size() || spareParticles_[i].capacity() < spareParticles_[pick].capacity()))
      pick = i;
  if (pick == spareParticles_.size()) {
    into.reserve(capacity);
    return;
  }
  into.swap(spareParticles_[pick]);
  spareParticles_[pick].swap(spareParticles_.back());
  spareParticles_.pop_back();
}

void RenderSystem::GiveBackParticleBuffer(std::vector<Particle>& from) {
  if (from.capacity() == 0) return;
  from.clear();
  spareParticles_.push_back(std::move(from));
}

void RenderSystem::ReserveMaterialCopies(const Entity& root, int count) {
  std::vector<Renderer*> found;
  root.GetComponentsInChildren<Renderer>(found, true);
  for (Renderer* r : found)
    for (const auto& m : r->sharedMaterials)
      if (m)
        for (int i = 0; i < count; ++i) spareMaterials_.push_back({m.get(), m->Clone()});
}

void RenderSystem::OnClonesMadeAhead(const Entity& templ, int count) { ReserveMaterialCopies(templ, count); }

std::shared_ptr<Material> RenderSystem::OwnCopyOf(const Material& source) {
  // A spare last copied from the same material has room for all of it; any other spare may
  // have to grow, which is still better than a whole new one.
  std::size_t pick = spareMaterials_.size();
  for (std::size_t i = spareMaterials_.size(); i-- > 0;)
    if (spareMaterials_[i].source == &source) {
      pick = i;
      break;
    }
  if (pick == spareMaterials_.size()) {
    if (spareMaterials_.empty()) return source.Clone();
    pick = spareMaterials_.size() - 1;
  }
  std::shared_ptr<Material> copy = std::move(spareMaterials_[pick].copy);
  spareMaterials_[pick] = std::move(spareMaterials_.back());
  spareMaterials_.pop_back();
  source.CopyInto(*copy);
  return copy;
}

void RenderSystem::GiveBackMaterial(std::shared_ptr<Material> copy) {
  // Only a copy nobody else holds: whoever kept it would see it change into another.
  if (!copy || copy.use_count() != 1 || spareMaterials_.size() >= kMaxSpareMaterials) return;
  copy->mainTexture.reset();  // a spare holds no texture alive
  spareMaterials_.push_back({nullptr, std::move(copy)});
}

void RenderSystem::OnSceneLoaded() {
  // An effect that lies inactive in the level (a barrel's blast) first wakes in the middle of a
  // fight; its particles' room is made now, with the level.
  Engine::Get().scene().ForEachObjectOfType<ParticleSystem>([](ParticleSystem* p) { p->ReserveBuffer(); }, true);
}

void RenderSystem::OnSceneUnloading() {
  settings = RenderSettings{};
  spareMaterials_.clear();  // made for this level's pools
}

void RenderSystem::OnRender() { RenderFrame(true); }

void RenderSystem::RenderFrame(bool callbacks) {
  // Lowest depth first, registration order among equals. An insertion sort in place: a handful
  // of cameras, and std::stable_sort would take a buffer from the heap every frame.
  drawOrder_.assign(cameras_.begin(), cameras_.end());
  for (std::size_t i = 1; i < drawOrder_.size(); ++i) {
    Camera* c = drawOrder_[i];
    std::size_t j = i;
    for (; j > 0 && c->depth < drawOrder_[j - 1]->depth; --j) drawOrder_[j] = drawOrder_[j - 1];
    drawOrder_[j] = c;
  }
  // Callbacks may enable or disable renderers: walk a snapshot, re-checking each entry.
  snapshot_.assign(renderers_.begin(), renderers_.end());
  for (Renderer* r : snapshot_) r->visible_ = false;
  if (backend_) backend_->BeginFrame(*this);
  stats_ = FrameStats{};
  for (Camera* cam : drawOrder_) {
    if (cam->slot_ < 0) continue;
    const FrustumLanes f(cam->frustum());
    visible_.clear();
    for (Renderer* r : snapshot_) {
      if (r->slot_ < 0) continue;
      if (!cam->DrawsLayer(r->entity().layer())) continue;
      if (!f.Intersects(r->bounds())) continue;
      r->visible_ = true;
      visible_.push_back(r);
    }
    current_ = cam;
    if (callbacks) {
      for (Renderer* r : visible_) {
        if (r->slot_ < 0 || !r->entity().MayCall(kCallWillRender)) continue;
        for (const auto& c : r->entity().components())
          if ((c->GetType().callbacks & kCallWillRender) && c->isActiveAndEnabled()) c->OnWillRenderObject();
      }
    }
    stats_.renderersVisible += static_cast<int>(visible_.size());
    if (backend_) {
      drawList_->Build(*this, *cam, visible_,
                       DrawList::ViewportOf(*cam, window_->drawableWidth(), window_->drawableHeight()));
      backend_->DrawCamera(*this, *cam, *drawList_);
    }
    current_ = nullptr;
  }
  if (backend_) {
    EventSystem::Get().CollectDrawList(graphics_);
    uiList_->Build(graphics_);
    backend_->DrawOverlay(*uiList_);
    backend_->EndFrame(*this, stats_);
  }
}

bool RenderSystem::EnsureOffscreenContext() {
  if (backend_) return true;
  WindowOptions o;
  o.offscreen = true;
  o.width = Screen::width();
  o.height = Screen::height();
  o.vsync = false;
  return OpenWindow(o);
}

bool RenderSystem::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!EnsureOffscreenContext()) return false;
  // Draw the world as it stands again (the window's back buffer is gone after a swap); no
  // before-draw callbacks, so reading pixels never changes the game.
  RenderFrame(false);
  return backend_->ReadBackBuffer(rgba, width, height);
}

bool RenderSystem::ReadOverdraw(std::vector<uint8_t>& counts, int& width, int& height) {
  if (!backend_) return false;
  backend_->CountFragments(true);
  RenderFrame(false);
  backend_->CountFragments(false);
  return backend_->ReadFragmentCounts(counts, width, height);
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    Log::Error("Screenshot \"" + path + "\" not written: no GL context could be made");
    return false;
  }
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
    Log::Error("Screenshot \"" + path + "\" could not be written");
    return false;
  }
  Log::Info("Screenshot written: " + path);
  return true;
}

// ---- scene settings --------------------------------------------------------------------

namespace {
Color ReadColor(const DataNode& n) {
  if (!n.isArray() || (n.size() != 3 && n.size() != 4)) n.Fail("expected a colour [r, g, b] or [r, g, b, a]");
  Color c;
  c.r = n[0].AsFloat();
  c.g = n[1].AsFloat();
  c.b = n[2].AsFloat();
  c.a = n.size() == 4 ? n[3].AsFloat() : 1.0f;
  return c;
}
}  // namespace

void RenderSystem::ReadSettings(RenderSettings& s, const DataNode& node) {
  if (!node.isObject()) node.Fail("expected an object, found " + node.TypeName());
  node.ForEachMember([&](const std::string& key, const DataNode& v) {
    if (key == "ambientLight") s.ambientLight = ReadColor(v);
    else if (key == "skyTop") s.skyTop = ReadColor(v);
    else if (key == "skyHorizon") s.skyHorizon = ReadColor(v);
    else if (key == "skyGround") s.skyGround = ReadColor(v);
    else if (key == "fog") s.fog = v.AsBool();
    else if (key == "fogColor") s.fogColor = ReadColor(v);
    else if (key == "fogStart") s.fogStart = v.AsFloat();
    else if (key == "fogEnd") s.fogEnd = v.AsFloat();
    else v.Fail("unknown render setting \"" + key + "\"");
  });
}

}  // namespace gw
