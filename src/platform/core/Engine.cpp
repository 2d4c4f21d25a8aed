#include "platform/core/Engine.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>

#include "platform/core/Assert.h"
#include "platform/core/KeyValueStore.h"
#include "platform/core/InstalledData.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/SceneLoader.h"

#ifndef GW_SOURCE_ASSETS_DIR
#define GW_SOURCE_ASSETS_DIR "assets"
#endif
#ifndef GW_BUILD_ASSETS_DIR
#define GW_BUILD_ASSETS_DIR "assets"
#endif

namespace gw {

namespace {
// The engine of this thread; the static facades (Time, Random, SceneManager...) reach it here.
// Engines may end in any order (a test replaces its world by a new one before the old one is
// gone), so the live ones are kept and the newest survivor becomes current again.
thread_local Engine* tCurrent = nullptr;
thread_local std::vector<Engine*> tLive;

// Default store: in memory, for tests and for runs that ask for no file.
class MemoryStore final : public KeyValueStore {
 public:
  int GetInt(const std::string& k, int d) override {
    auto it = ints_.find(k);
    return it == ints_.end() ? d : it->second;
  }
  bool SetInt(const std::string& k, int v) override {
    strings_.erase(k);
    ints_[k] = v;
    return true;
  }
  std::string GetString(const std::string& k, const std::string& d) override {
    auto it = strings_.find(k);
    return it == strings_.end() ? d : it->second;
  }
  bool SetString(const std::string& k, const std::string& v) override {
    ints_.erase(k);
    strings_[k] = v;
    return true;
  }
  bool HasKey(const std::string& k) override { return ints_.count(k) || strings_.count(k); }
  bool DeleteKey(const std::string& k) override {
    ints_.erase(k);
    strings_.erase(k);
    return true;
  }
  bool DeleteAll() override {
    ints_.clear();
    strings_.clear();
    return true;
  }

 private:
  std::map<std::string, int> ints_;
  std::map<std::string, std::string> strings_;
};

// An installed game finds its data beside itself; a game run from its build tree has none there
// and uses the tree's folders.
std::string DirFromEnv(const char* var, const std::string& given, const char* fallback) {
  if (!given.empty()) return given;
  if (const char* v = std::getenv(var); v && *v) return v;
  if (!InstalledDataPath("assets/scenes").empty()) return InstalledDataPath("assets");
  return fallback;
}
}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
  tLive.push_back(this);
  tCurrent = this;
  TypeRegistry::ResetStatics();
  store_ = std::make_unique<MemoryStore>();
  assets_ = std::make_unique<Assets>(*this, DirFromEnv("GW_ASSETS", options_.assetsDir, GW_SOURCE_ASSETS_DIR),
                                     DirFromEnv("GW_BUILD_ASSETS", options_.buildAssetsDir, GW_BUILD_ASSETS_DIR));
  scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
  Engine* outer = tCurrent;
  tCurrent = this;
  // The scene goes first: its components may still talk to systems while they are released.
  scene_.reset();
  assets_.reset();
  while (!systems_.empty()) systems_.pop_back();
  std::erase(tLive, this);
  tCurrent = outer != this ? outer : (tLive.empty() ? nullptr : tLive.back());
}

Engine& Engine::Get() {
  GW_ASSERT(tCurrent, "Engine::Get() with no engine: make an Engine (or a testing::World) first");
  return *tCurrent;
}
Engine* Engine::TryGet() { return tCurrent; }

void Engine::SetStore(std::unique_ptr<KeyValueStore> store) { store_ = std::move(store); }

void Engine::AddSystem(std::unique_ptr<EngineSystem> system, std::type_index type) {
  systems_.push_back({type, std::move(system)});
}

void Engine::ForEachSystem(const std::function<void(EngineSystem&)>& fn) {
  // Index loop: a system's hook may create another system.
  for (std::size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i].system);
}

void Engine::Frame(double unscaledDelta) {
  Engine* saved = tCurrent;
  tCurrent = this;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = static_cast<float>(unscaledDelta);
  t.unscaledTime += unscaledDelta;
  t.deltaTime = t.held ? 0.0f : std::min(static_cast<float>(unscaledDelta), t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;

  // Components that joined since the last frame start before anything of this frame runs.
  scene_->RunPendingStarts();
  // As many physics steps as the scaled time owes: none in a short frame, several in a long one.
  t.fixedAccumulator += t.deltaTime;
  while (t.fixedAccumulator >= t.fixedDeltaTime - 1e-9) {
    t.fixedAccumulator -= t.fixedDeltaTime;
    t.inFixedStep = true;
    ++t.fixedStepCount;
    t.fixedTime += t.fixedDeltaTime;
    scene_->RunFixedUpdate();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnFixedStep();
    scene_->ResumeRoutines(Routine::Wait::FixedStep);
    t.inFixedStep = false;
  }
  // Input and pointer events, so the per-frame steps below see this frame's input.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnInput();
  scene_->RunUpdate();
  // Timed routines and deferred calls, after the per-frame steps that may have started them.
  scene_->ResumeRoutines(Routine::Wait::Frame);
  scene_->RunInvokes();
  // Animation, tweens and the crowd, on what this frame's steps and calls decided.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnAnimate();
  // After all updates, so followers (the cameras) see where everything ended up this frame.
  scene_->RunLateUpdate();
  // Rendering (before-draw callbacks run from the render system, per camera).
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnRender();
  // End of frame: destroys land once nothing of this frame can still use the entity, and a
  // requested scene loads between frames.
  scene_->FlushDestroys();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnEndFrame();
  if (scenePending_) {
    scenePending_ = false;
    std::string name = std::move(pendingScene_);
    try {
      DoSceneLoad(name);
    } catch (const DataError& e) {
      Log::Error("scene \"" + name + "\" not loaded: " + e.what());
    }
  }
  tCurrent = saved;
}

void Engine::Step(int frames) {
  for (int i = 0; i < frames; ++i) Frame(1.0 / 60.0);
}

void Engine::RunSeconds(double seconds) {
  // Counted in 64 bits: 4e7 s is 2.4e9 frames, which an int wrapped to nothing at all. Not
  // positive (or NaN) runs no frame; beyond 2^63 frames is for ever in any case.
  if (!(seconds > 0)) return;
  const double frames = std::floor(seconds * 60.0 + 0.5);
  const int64_t count = frames < 9.2e18 ? static_cast<int64_t>(frames) : std::numeric_limits<int64_t>::max();
  for (int64_t i = 0; i < count && !quitRequested_; ++i) Frame(1.0 / 60.0);
}

const std::vector<std::string>& Engine::buildScenes() {
  if (!buildScenesRead_) {
    buildScenesRead_ = true;
    std::string path = assets_->sourceDir() + "/scenes/build.json";
    std::error_code ec;
    // No list at all is an empty one (a test's own assets folder); a bad list is refused whole.
    if (std::filesystem::exists(path, ec)) {
      try {
        buildScenes_ = SceneLoader::ReadBuildList(path, path);
      } catch (const DataError& e) {
        Log::Error(std::string("scene list not read: ") + e.what());
      }
    }
  }
  return buildScenes_;
}

void Engine::LoadSceneNow(const std::string& name) {
  Engine* saved = tCurrent;
  tCurrent = this;
  DoSceneLoad(name);
  tCurrent = saved;
}

void Engine::DoSceneLoad(const std::string& name) {
  const auto& build = buildScenes();
  int index = -1;
  for (std::size_t i = 0; i < build.size(); ++i)
    if (build[i] == name) index = static_cast<int>(i);
  if (!Assets::IsName(name)) throw DataError(name, "not a scene name");
  std::string path = assets_->sourceDir() + "/scenes/" + name + ".json";
  // The new scene is built detached first: if its file is bad, the old scene stays as it was.
  SceneLoader::LoadSceneFile(*scene_, path, [&] {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnSceneUnloading();
    scene_->UnloadForSceneChange();
    scene_->SetInfo({name, index});
  });
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnSceneLoaded();
  auto listeners = sceneLoaded_;
  for (auto& [id, fn] : listeners) fn(scene_->info());
}

void Engine::RequestSceneLoad(const std::string& name) {
  pendingScene_ = name;
  scenePending_ = true;
}

int Engine::AddSceneLoadedListener(std::function<void(const SceneInfo&)> fn) {
  int id = nextListener_++;
  sceneLoaded_.emplace_back(id, std::move(fn));
  return id;
}

void Engine::RemoveSceneLoadedListener(int id) {
  std::erase_if(sceneLoaded_, [id](auto& p) { return p.first == id; });
}

// ---- facades -------------------------------------------------------------------------------

void SceneManager::LoadScene(const std::string& name) { Engine::Get().RequestSceneLoad(name); }
void SceneManager::LoadScene(int buildIndex) {
  const auto& b = Engine::Get().buildScenes();
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= b.size()) {
    Log::Error("no scene with build index " + std::to_string(buildIndex));
    return;
  }
  Engine::Get().RequestSceneLoad(b[static_cast<std::size_t>(buildIndex)]);
}
const SceneInfo& SceneManager::GetActiveScene() { return Engine::Get().scene().info(); }

float Time::deltaTime() {
  const TimeState& t = Engine::Get().time();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Engine::Get().time().fixedDeltaTime; }
double Time::time() {
  const TimeState& t = Engine::Get().time();
  return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() { return Engine::Get().time().unscaledTime; }
float Time::timeScale() { return Engine::Get().time().timeScale; }
void Time::SetTimeScale(float s) { Engine::Get().time().timeScale = std::max(0.0f, s); }
int Time::targetFrameRate() { return Engine::Get().time().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { Engine::Get().time().targetFrameRate = fps; }
uint64_t Time::frameCount() { return Engine::Get().time().frameCount; }
TimeState& Time::state() { return Engine::Get().time(); }

Entity* FindActiveEntity(std::string_view name) { return Engine::Get().scene().FindActiveEntity(name); }
std::vector<Entity*> FindEntitiesWithTag(std::string_view tag) { return Engine::Get().scene().FindEntitiesWithTag(tag); }
Entity* Instantiate(const Entity& source) { return Engine::Get().scene().Instantiate(source); }
Entity* Instantiate(const Entity& source, Vec3 p, Quat r, Transform* parent) {
  return Engine::Get().scene().Instantiate(source, p, r, parent);
}
void Destroy(Object* obj, float delay) { Engine::Get().scene().Destroy(obj, delay); }
void DestroyImmediate(Object* obj) { Engine::Get().scene().DestroyImmediate(obj); }
void DontDestroyOnLoad(Entity* e) { Engine::Get().scene().DontDestroyOnLoad(e); }

}  // namespace gw
