#pragma once
// The engine-owned side of rendering: the live cameras, renderers, lights and particle systems,
// the per-frame visibility pass, the particle simulation, the scene's look (sky, fog, ambient)
// and the drawing backend. The null backend (the default) draws nothing but computes everything
// the game can read; OpenWindow() switches to OpenGL 3.3 on an SDL window.
//
// The application's loop, windowed:
//   auto& render = engine.GetSystem<RenderSystem>();
//   if (!render.OpenWindow({})) -> run headless
//   while (render.PumpEvents()) { engine.Frame(dt); render.Present(); }
//   render.SaveScreenshot("last.png");
// Headless with a screenshot: run the frames, then SaveScreenshot(path) draws the last frame
// once on an offscreen GL context.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/window/Window.h"

namespace gw {

class Camera;
class Renderer;
class Light;
class ParticleSystem;
struct Particle;
class Material;
class Entity;
class BlobShadow;
class RenderBackend;
class DataNode;
class DrawList;
class UiDrawList;
class Graphic;

// The look of the scene (scene data: the "render" settings block).
struct RenderSettings {
  Color ambientLight{0.42f, 0.45f, 0.52f, 1};
  Color skyTop{0.23f, 0.42f, 0.72f, 1};
  Color skyHorizon{0.74f, 0.83f, 0.92f, 1};
  Color skyGround{0.45f, 0.43f, 0.40f, 1};
  bool fog = true;
  Color fogColor{0.74f, 0.82f, 0.90f, 1};
  float fogStart = 60.0f;  // metres from the camera
  float fogEnd = 260.0f;
};

// Counted by the drawing backend for the last frame it drew (zero in the null backend).
struct FrameStats {
  int drawCalls = 0;
  int64_t triangles = 0;
  int renderersVisible = 0;
  int particles = 0;
  int uiQuads = 0;
};

// Where the drawing time goes (benchmarks): while a table is given to TimeDraws, the backend
// waits for each draw to be finished and adds its time to the row of its kind and entity
// ("opaque Ground", "transparent Smoke", "sky", "ui", "clear"). Submitting is the time the
// draw call took on this thread (vertex work and binning in a software rasteriser), drawing the
// wait for its pixels after it. Waiting after every draw makes the frame slower as a whole:
// the rows are shares, not a frame time.
struct DrawTimes {
  struct Row {
    double submitMs = 0, drawMs = 0;
    int64_t draws = 0;
  };
  std::map<std::string, Row> rows;
  int64_t frames = 0;
};

class RenderSystem final : public EngineSystem {
 public:
  RenderSystem();
  ~RenderSystem() override;
  // The engine's render system if there is an engine and it has one (components unregistering
  // while the engine shuts down), else null.
  static RenderSystem* Find();

  // ---- window and the application's loop ----
  // Opens a window with an OpenGL 3.3 core context and draws into it from now on. False, with
  // one error line, if SDL or GL cannot be started; the null backend stays in place.
  bool OpenWindow(const WindowOptions& options);
  bool hasWindow() const;
  // Handles the window's events and feeds keyboard, mouse, touch and gamepads to the input
  // system. False once the user asked to quit (window closed). F11 and Alt+Enter toggle
  // fullscreen here. Without a window: true, nothing done.
  bool PumpEvents();
  // Shows the frame drawn by the last Engine::Frame and waits for the target frame rate.
  void Present();
  void SetFullscreen(bool on);
  bool fullscreen() const;
  // PNG of the current state of the world as the last frame showed it, drawn again. Works
  // headless too: without a window an offscreen GL context is made for it. False, with an
  // error line, when nothing could be drawn or written.
  bool SaveScreenshot(const std::string& path);
  // The last frame read back as RGBA rows from the top (for tests), drawn as SaveScreenshot does.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  // The overdraw view: the last frame drawn again as SaveScreenshot does, counting per pixel the
  // fragments whose shader ran (sky and UI included; 255 at most), rows from the top. Needs a
  // window opened with a stencil buffer; false otherwise.
  bool ReadOverdraw(std::vector<uint8_t>& counts, int& width, int& height);
  const FrameStats& lastFrameStats() const { return stats_; }
  // Waits until the GPU has drawn everything of the last frame (frame-time measurements).
  void Finish();
  // Frames drawn from now on add their draws' times to `times` (null: off, the default).
  void TimeDraws(DrawTimes* times);

  RenderSettings settings;

  // ---- state the components read ----
  Camera* currentCamera() const { return current_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
  const std::vector<BlobShadow*>& blobShadows() const { return blobs_; }
  // Drawing hooks for the backend: set while a camera draws.
  void SetCurrentCamera(Camera* c) { current_ = c; }

  // ---- frame ----
  void OnAnimate() override;  // particles advance
  void OnRender() override;   // visibility, before-draw callbacks, drawing
  void OnSceneUnloading() override;  // the next scene starts from the default look
  void OnSceneLoaded() override;     // buffers for the level's effects that wake only later
  void OnClonesMadeAhead(const Entity& templ, int count) override;  // their own material copies

  // ---- registration (components call these when enabled and disabled) ----
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Light* l);
  void Remove(Light* l);
  void Add(ParticleSystem* p);
  void Remove(ParticleSystem* p);
  void Add(BlobShadow* b);
  void Remove(BlobShadow* b);

  // ---- storage handed down between instances ----
  // Particle buffers of destroyed systems: effects come and go all through a fight, and the next
  // system's first emit takes one of these rather than asking the heap. `into` is empty after
  // with room for `capacity` particles.
  void TakeParticleBuffer(std::vector<Particle>& into, std::size_t capacity);
  void GiveBackParticleBuffer(std::vector<Particle>& from);
  // Renderers' own material copies. Copies made ahead (for `count` clones of `root`, when a
  // level grows its pools before play) and those of destroyed renderers wait here; OwnCopyOf
  // fills one with `source` as Clone would, so that an enemy's first wake asks nothing of the
  // heap for its materials.
  void ReserveMaterialCopies(const Entity& root, int count);
  std::shared_ptr<Material> OwnCopyOf(const Material& source);
  void GiveBackMaterial(std::shared_ptr<Material> copy);

  // Reads the scene's "render" settings block (keys as in RenderSettings; colours as lists).
  static void ReadSettings(RenderSettings& s, const DataNode& node);

 private:
  void RenderFrame(bool callbacks);
  template <class T>
  static void AddTo(std::vector<T*>& list, T* item);
  template <class T>
  static void SwapRemove(std::vector<T*>& list, T* item);
  template <class T>
  static void OrderedRemove(std::vector<T*>& list, T* item);
  bool EnsureOffscreenContext();

  std::vector<Camera*> cameras_;  // registration order, draw order decided per frame
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<BlobShadow*> blobs_;
  std::vector<Camera*> drawOrder_;
  std::vector<Renderer*> snapshot_;
  std::vector<Renderer*> visible_;
  Camera* current_ = nullptr;
  std::unique_ptr<Window> window_;  // before the backend: it draws into the window's context
  std::unique_ptr<RenderBackend> backend_;
  // What the backend is given to draw; made with the window (headless runs draw nothing).
  std::unique_ptr<DrawList> drawList_;
  std::unique_ptr<UiDrawList> uiList_;
  std::vector<Graphic*> graphics_;
  FrameStats stats_;
  uint64_t particleSeeds_ = 0;
  std::vector<std::vector<Particle>> spareParticles_;
  struct SpareMaterial {
    const Material* source = nullptr;  // what it was copied from last (compared, never read)
    std::shared_ptr<Material> copy;
  };
  std::vector<SpareMaterial> spareMaterials_;
  static constexpr std::size_t kMaxSpareMaterials = 1024;  // what destroyed renderers may leave

 public:
  // A seed for the next particle system's own random source: particles never draw from the
  // game's random stream, so effects cannot change what the game rolls.
  uint64_t NextParticleSeed() { return 0x9e3779b97f4a7c15ull * ++particleSeeds_; }
};

}  // namespace gw
