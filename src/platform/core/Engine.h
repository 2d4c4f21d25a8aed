#pragma once
// The engine: scene, time, random source, systems (physics, audio, rendering, ...) and the frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SystemLanguage.h"
#include "platform/core/Time.h"

namespace gw {

class KeyValueStore;
class Assets;
struct LogLine;
class LogCapture;

struct EngineOptions {
  uint64_t seed = 1;
  bool headless = true;          // virtual clock: exactly 1/60 s a frame
  SystemLanguage language = SystemLanguage::English;
  int screenWidth = 1280;
  int screenHeight = 720;
  std::string assetsDir;         // scenes, templates; empty: GW_ASSETS or the source tree
  std::string buildAssetsDir;    // generated clips and caches; empty: GW_BUILD_ASSETS or the build tree
};

// A service that takes part in the frame. Systems are created on first use (GetSystem) or
// installed by the application; each hooks the phases it needs.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnFixedStep() {}        // after every component's physics step
  virtual void OnInput() {}            // input and UI pointer events
  virtual void OnAnimate() {}          // animation and tweens
  virtual void OnRender() {}           // cameras, visibility, drawing
  virtual void OnEndFrame() {}         // after destroys
  virtual void OnSceneUnloading() {}   // before the scene's entities are torn down
  virtual void OnSceneLoaded() {}      // after a new scene's creation steps ran
  virtual void OnLayerChanged(Entity&) {}
  // `count` clones of `templ` were made ahead of need (pools): a system can make ready now what
  // each of them would otherwise ask the heap for on first waking in play.
  virtual void OnClonesMadeAhead(const Entity& /*templ*/, int /*count*/) {}
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread. Every static facade (Time, Random, SceneManager, ...) goes here.
  static Engine& Get();
  static Engine* TryGet();

  const EngineOptions& options() const { return options_; }
  Scene& scene() { return *scene_; }
  TimeState& time() { return time_; }
  RandomSource& random() { return random_; }
  KeyValueStore& store() { return *store_; }
  void SetStore(std::unique_ptr<KeyValueStore> store);
  Assets& assets() { return *assets_; }

  // One frame. In headless runs `unscaledDelta` is 1/60.
  void Frame(double unscaledDelta);
  void Step(int frames = 1);  // headless frames of exactly 1/60 s
  void RunSeconds(double seconds);  // ends early once Quit() was asked
  // The player asked to leave the game (its Quit button): the application's loop ends after
  // this frame, windowed or headless.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  template <class T>
  T& GetSystem() {
    if (T* s = FindSystem<T>()) return *s;
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    AddSystem(std::move(owned), typeid(T));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    for (auto& e : systems_)
      if (e.type == typeid(T)) return static_cast<T*>(e.system.get());
    return nullptr;
  }
  void AddSystem(std::unique_ptr<EngineSystem> system, std::type_index type);
  void ForEachSystem(const std::function<void(EngineSystem&)>& fn);

  // Scenes by name and build index (assets/scenes/build.json lists the order).
  void LoadSceneNow(const std::string& name);  // immediate; throws DataError on bad data
  void RequestSceneLoad(const std::string& name);
  const std::vector<std::string>& buildScenes();
  int AddSceneLoadedListener(std::function<void(const SceneInfo&)> fn);
  void RemoveSceneLoadedListener(int id);

  // Log capture hooks (see LogCapture).
  std::vector<LogCapture*>& logCaptures() { return captures_; }
  // Error lines written while this engine was current (the summary line of a run reports it).
  int errorLines() const { return errorLines_; }
  void CountErrorLine() { ++errorLines_; }

 private:
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<EngineSystem> system;
  };
  void DoSceneLoad(const std::string& name);

  EngineOptions options_;
  TimeState time_;
  RandomSource random_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Scene> scene_;
  std::vector<SystemEntry> systems_;
  std::string pendingScene_;
  bool scenePending_ = false;
  std::vector<std::string> buildScenes_;
  bool buildScenesRead_ = false;
  bool quitRequested_ = false;
  std::vector<std::pair<int, std::function<void(const SceneInfo&)>>> sceneLoaded_;
  int nextListener_ = 1;
  std::vector<LogCapture*> captures_;
  int errorLines_ = 0;
};

// Scene switching as the game calls it.
class SceneManager {
 public:
  static void LoadScene(const std::string& name);  // at the end of this frame
  static void LoadScene(int buildIndex);
  static const SceneInfo& GetActiveScene();
};

// Lookup helpers with the game's names.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Get().scene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Get().scene().FindObjectsOfType<T>(includeInactive);
}
Entity* FindActiveEntity(std::string_view name);
std::vector<Entity*> FindEntitiesWithTag(std::string_view tag);
Entity* Instantiate(const Entity& source);
Entity* Instantiate(const Entity& source, Vec3 position, Quat rotation, Transform* parent = nullptr);
void Destroy(Object* obj, float delay = 0.0f);
void DestroyImmediate(Object* obj);
void DontDestroyOnLoad(Entity* e);

}  // namespace gw
