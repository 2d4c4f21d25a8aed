#include "platform/app/App.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/device/DeviceLanguage.h"
#include "platform/store/SqliteStore.h"

#if GW_HAS_PHYSICS
#include "platform/physics/PhysicsTypes.h"
#endif
#if GW_HAS_NAV
#include "platform/nav/NavTypes.h"
#endif
#if GW_HAS_ANIMATION
#include "platform/animation/AnimationTypes.h"
#endif
#if GW_HAS_POOL
#include "platform/pool/PoolTypes.h"
#endif
#if GW_HAS_AUDIO
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioTypes.h"
#endif
#if GW_HAS_RENDER
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#endif
#if GW_HAS_UI
#include "platform/ui/UiTypes.h"
#endif
#if GW_HAS_INPUT
#include "platform/input/InputTypes.h"
#endif
#if GW_HAS_TWEEN
#include "platform/tween/TweenTypes.h"
#endif
#if GW_HAS_ADS
#include "platform/ads/AdsTypes.h"
#endif

#ifndef GW_VERSION
#define GW_VERSION "0.0.0"
#endif

namespace gw {

void RegisterPlatformTypes() {
#if GW_HAS_PHYSICS
  RegisterPlatformPhysicsTypes();
#endif
#if GW_HAS_NAV
  RegisterPlatformNavTypes();
#endif
#if GW_HAS_ANIMATION
  RegisterPlatformAnimationTypes();
#endif
#if GW_HAS_POOL
  RegisterPlatformPoolTypes();
#endif
#if GW_HAS_AUDIO
  RegisterPlatformAudioTypes();
#endif
#if GW_HAS_RENDER
  RegisterPlatformRenderTypes();
#endif
#if GW_HAS_UI
  RegisterPlatformUiTypes();
#endif
#if GW_HAS_INPUT
  RegisterPlatformInputTypes();
#endif
#if GW_HAS_TWEEN
  RegisterPlatformTweenTypes();
#endif
#if GW_HAS_ADS
  RegisterPlatformAdsTypes();
#endif
}

std::string SummaryLine(Engine& engine) {
  const TimeState& t = engine.time();
  return "frames=" + std::to_string(t.frameCount) + " physics_steps=" + std::to_string(t.fixedStepCount) +
         " entities=" + std::to_string(engine.scene().entityCount()) + " scene=" + engine.scene().info().name;
}

namespace {

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

std::string DefaultScene(Engine& engine) {
  const auto& b = engine.buildScenes();
  return b.empty() ? std::string() : b.front();
}

void PrintSummary(Engine& engine, const GameHooks& hooks) {
  std::string line = SummaryLine(engine);
  if (hooks.summary) {
    std::string extra = hooks.summary(engine);
    if (!extra.empty()) line += " " + extra;
  }
  std::cout << line << std::endl;
}

bool Screenshot(Engine& engine, const AppOptions& o) {
  if (o.screenshot.empty()) return true;
#if GW_HAS_RENDER
  if (engine.GetSystem<RenderSystem>().SaveScreenshot(o.screenshot)) {
    std::cerr << "gunwheel: screenshot written to " << o.screenshot << std::endl;
    return true;
  }
#else
  (void)engine;
  Log::Error("screenshots need the rendering module, which this build lacks");
#endif
  return false;
}

int RunHeadless(Engine& engine, const AppOptions& o, const GameHooks& hooks) {
  double seconds = o.seconds > 0 ? o.seconds : 60.0;
  engine.RunSeconds(seconds);
  PrintSummary(engine, hooks);
  return Screenshot(engine, o) ? 0 : 1;
}

#if GW_HAS_RENDER
// Windowed: wall clock, the target frame rate honoured by Present().
int RunWindowed(Engine& engine, const AppOptions& o, const GameHooks& hooks) {
  auto& render = engine.GetSystem<RenderSystem>();
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (render.PumpEvents()) {
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    engine.Frame(dt);
    render.Present();
    if (o.seconds > 0 && engine.time().unscaledTime >= o.seconds) break;
  }
  PrintSummary(engine, hooks);
  return Screenshot(engine, o) ? 0 : 1;
}
#endif

}  // namespace

int RunApp(int argc, char** argv, const GameHooks& hooks) {
  AppOptions o;
  CLI::App cli{"Gunwheel: arcade vehicle combat.", "gunwheel"};
  cli.set_version_flag("--version", std::string("gunwheel ") + GW_VERSION);
  cli.add_flag("--headless", o.headless, "Run without a window on the virtual clock (1/60 s a frame)");
  cli.add_option("--seconds", o.seconds, "Stop after this many seconds of game time")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", o.seed, "Seed of the random source");
  cli.add_option("--store", o.storePath, "File of the stored settings (default: the user's data directory)");
  cli.add_option("--lang", o.lang, "Device language as a locale code: en, ru, de, zh, zh_CN, zh_TW, ...");
  cli.add_option("--scene", o.scene, "Scene to start (a name from assets/scenes)");
  cli.add_flag("--autopilot", o.autopilot, "Let the autopilot play through the on-screen controls");
  cli.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
  cli.add_option("--audio-out", o.audioOut, "Record everything the game plays into a WAV file");
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(320, 7680));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(240, 4320));
  if (hooks.options) hooks.options(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }

  if (!o.headless && !HasDisplay()) {
    o.headless = true;
    std::cerr << "gunwheel: no display found, running headless (--headless)" << std::endl;
  }

  RegisterPlatformTypes();
  if (hooks.registerTypes) hooks.registerTypes();

  EngineOptions eo;
  eo.seed = o.seed;
  eo.headless = o.headless;
  eo.language = o.lang.empty() ? LanguageFromEnvironment() : LanguageFromLocale(o.lang);
  eo.screenWidth = o.width;
  eo.screenHeight = o.height;
  Engine engine(eo);

  auto store = SqliteStore::Open(o.storePath.empty() ? SqliteStore::DefaultPath() : o.storePath);
  if (!store) {
    std::cerr << "gunwheel: cannot open the stored settings" << std::endl;
    return 1;
  }
  engine.SetStore(std::move(store));

  std::string scene = o.scene.empty() ? DefaultScene(engine) : o.scene;
  if (scene.empty()) {
    std::cerr << "gunwheel: no scenes are listed in assets/scenes/build.json" << std::endl;
    return 2;
  }
  std::string file = engine.assets().sourceDir() + "/scenes/" + scene + ".json";
  if (!Assets::IsName(scene) || !std::filesystem::exists(file)) {
    std::cerr << "gunwheel: unknown scene \"" << scene << "\" (no " << file << ")" << std::endl;
    return 2;
  }
  try {
    engine.LoadSceneNow(scene);
  } catch (const DataError& e) {
    std::cerr << "gunwheel: cannot load scene \"" << scene << "\": " << e.what() << std::endl;
    return 2;
  }
#if GW_HAS_AUDIO
  if (!o.headless) AudioOutput::Use(AudioBackend::Device);
  if (!o.audioOut.empty() && !AudioOutput::StartRecording(o.audioOut)) return 1;
#endif
#if GW_HAS_RENDER
  if (!o.headless) {
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    if (!engine.GetSystem<RenderSystem>().OpenWindow(wo)) {
      std::cerr << "gunwheel: no window could be opened, running headless" << std::endl;
      o.headless = true;
    }
  }
#else
  if (!o.headless) {
    std::cerr << "gunwheel: this build has no rendering module, running headless" << std::endl;
    o.headless = true;
  }
#endif
  if (hooks.start) hooks.start(engine, o);

#if GW_HAS_RENDER
  if (!o.headless) return RunWindowed(engine, o, hooks);
#endif
  return RunHeadless(engine, o, hooks);
}

}  // namespace gw
