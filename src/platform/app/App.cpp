#include "platform/app/App.h"

#include <CLI/CLI.hpp>

#include <dlfcn.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>

#include "platform/ads/PlatformAdsTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/PlatformAudioTypes.h"
#include "platform/core/ConfigFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/device/DeviceLanguage.h"
#include "platform/input/InputTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/pool/PoolTypes.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/store/SqliteStore.h"
#include "platform/tween/TweenTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/window/Window.h"

#ifndef GW_VERSION
#define GW_VERSION "0.0.0"
#endif

namespace gw {

void RegisterPlatformTypes() {
  RegisterPlatformPhysicsTypes();
  RegisterPlatformNavTypes();
  RegisterPlatformAnimationTypes();
  RegisterPlatformPoolTypes();
  RegisterPlatformAudioTypes();
  RegisterPlatformRenderTypes();
  RegisterPlatformUiTypes();
  RegisterPlatformInputTypes();
  RegisterPlatformTweenTypes();
  RegisterPlatformAdsTypes();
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
  // Last, so a run that went wrong somewhere says so at the end of the line it is judged by.
  line += " errors=" + std::to_string(engine.errorLines());
  std::cout << line << std::endl;
}

bool Screenshot(Engine& engine, const AppOptions& o) {
  if (o.screenshot.empty()) return true;
  // The render system announces the file; saying it here too printed it twice.
  if (engine.GetSystem<RenderSystem>().SaveScreenshot(o.screenshot)) return true;
  return false;
}

double HeadlessSeconds(const AppOptions& o) { return o.seconds > 0 ? o.seconds : 60.0; }

std::string HeadlessWhat(const AppOptions& o) {
  std::string scene = o.scene.empty() ? "the start screen" : "scene " + o.scene;
  return o.autopilot ? scene + " with the autopilot" : scene;
}

// FILE.png and a frame number: FILE_000120.png.
std::string NumberedShot(const std::string& path, int64_t frame) {
  char number[32];
  std::snprintf(number, sizeof number, "_%06lld.png", static_cast<long long>(frame));
  return path.substr(0, path.size() - 4) + number;
}

int RunHeadless(Engine& engine, const AppOptions& o, const GameHooks& hooks) {
  double seconds = HeadlessSeconds(o);
  if (o.screenshotEvery > 0 && !o.screenshot.empty()) {
    // Frame by frame, as RunSeconds counts them, with a picture every N frames (for clips).
    auto& render = engine.GetSystem<RenderSystem>();
    const auto frames = static_cast<int64_t>(std::floor(seconds * 60.0 + 0.5));
    for (int64_t i = 1; i <= frames && !engine.quitRequested(); ++i) {
      engine.Frame(1.0 / 60.0);
      if (i % o.screenshotEvery == 0 && !render.SaveScreenshot(NumberedShot(o.screenshot, i))) return 1;
    }
  } else {
    engine.RunSeconds(seconds);
  }
  PrintSummary(engine, hooks);
  return Screenshot(engine, o) ? 0 : 1;
}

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
    if (engine.quitRequested()) break;
  }
  PrintSummary(engine, hooks);
  return Screenshot(engine, o) ? 0 : 1;
}


constexpr int kUsageError = 2;
// Headless runs go frame by frame, so a billion seconds is already decades of computing.
constexpr double kMaxSeconds = 1e9;

const char* const kHelpFooter = R"(
Environment:
  GW_ASSETS        folder of the scenes, templates and animation controllers
  GW_LOG           how much of the log to show: error, warn, info (default) or debug
  XDG_DATA_HOME    the stored settings are $XDG_DATA_HOME/gunwheel/settings.db
                   (default ~/.local/share/gunwheel/settings.db)
  XDG_CONFIG_HOME  the window's size and place are kept under $XDG_CONFIG_HOME/gunwheel/

Controls:
  gas, brake/reverse   W or Up, S or Down; right and left trigger; the ^ and v buttons
  steer                A or Left, D or Right; left stick, d-pad; the < and > buttons
  fire                 Space; A (south); Fire
  start, play again    Enter; A, Start
  pause, continue      Esc or P; Start
  restart, main menu   R, M while paused; Y, Back
  English, Chinese     F1, F2; the language button
  handbrake            B (held)
  fullscreen           F11 or Alt+Enter; Settings
  quit                 Esc on the start screen, then Enter; Back, then A; Quit

Exit codes:
  0  the run ended normally
  1  the run failed: the scene could not be loaded, no window could be opened on the display,
     or a screenshot or recording not written
  2  usage error: a bad option or value, an unknown scene, an assets folder that does not exist
)";

// A value of --seconds: a finite, positive number of seconds, at most kMaxSeconds.
double ParseSeconds(const std::string& text) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  bool number = !text.empty() && end && *end == '\0';
  if (!number || !std::isfinite(v) || v <= 0)
    throw CLI::ValidationError("--seconds", "expected a number of seconds above 0, not \"" + text.substr(0, 40) + "\"");
  if (v > kMaxSeconds) throw CLI::ValidationError("--seconds", "at most 1e9 seconds, not " + text.substr(0, 40));
  return v;
}

// A value of --seed: a whole number that fits in 64 bits unsigned. strtoull alone would take
// "-1" as 2^64-1 and clamp an overflow without a word.
uint64_t ParseSeed(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || errno == ERANGE || !end || *end != '\0')
    throw CLI::ValidationError("--seed", "expected a whole number from 0 to 18446744073709551615, not \"" +
                                             text.substr(0, 40) + "\"");
  return static_cast<uint64_t>(v);
}

// Locale-like: a language (2 or 3 letters), then optionally a region, a code set and a modifier
// as in en, zh_CN, pt-BR, de_DE.UTF-8, sr_RS@latin; or the C locale, as LANG often holds it.
bool IsLocaleCode(const std::string& text) {
  static const std::regex code(
      "([A-Za-z]{2,3}([_-][A-Za-z0-9]{2,4})?|C|POSIX)([.][A-Za-z0-9-]{1,16})?(@[A-Za-z0-9]{1,16})?");
  return text.size() <= 40 && std::regex_match(text, code);
}

void DescribeCommandLine(CLI::App& cli, AppOptions& o) {
  cli.set_version_flag("--version", std::string("gunwheel ") + GW_VERSION);
  cli.footer(kHelpFooter);
  cli.add_flag("--headless", o.headless, "Run without a window on the virtual clock (1/60 s a frame)");
  cli.add_option_function<std::string>(
         "--seconds", [&o](const std::string& v) { o.seconds = ParseSeconds(v); },
         "Stop after this many seconds of game time (above 0, at most 1e9)")
      ->type_name("SECONDS");
  cli.add_option_function<std::string>(
         "--seed", [&o](const std::string& v) { o.seed = ParseSeed(v); }, "Seed of the random source (0 to 2^64-1)")
      ->type_name("SEED");
  cli.add_option_function<std::string>(
         "--store",
         [&o](const std::string& v) {
           // An empty value is a mistake, not a wish for the default file, which holds the
           // player's real settings.
           if (v.empty()) throw CLI::ValidationError("--store", "expected the path of a settings file");
           o.storePath = v;
         },
         "File of the stored settings (default: the user's data directory)")
      ->type_name("FILE");
  cli.add_option_function<std::string>(
         "--lang",
         [&o](const std::string& v) {
           if (!IsLocaleCode(v))
             throw CLI::ValidationError("--lang", "expected a locale code such as en, zh_CN or de_DE.UTF-8, not \"" +
                                                      v.substr(0, 40) + (v.size() > 40 ? "...\"" : "\""));
           o.lang = v;
         },
         "Device language as a locale code: en, ru, de, zh, zh_CN, zh_TW, ...")
      ->type_name("CODE");
  cli.add_option("--scene", o.scene, "Scene to start (a name from assets/scenes)");
  cli.add_flag("--autopilot", o.autopilot, "Let the autopilot play through the on-screen controls");
  cli.add_option_function<std::string>(
         "--screenshot",
         [&o](const std::string& v) {
           std::string ext = std::filesystem::path(v).extension().string();
           for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
           // The file is PNG data; under another name it would lie about what it holds.
           if (ext != ".png") throw CLI::ValidationError("--screenshot", "the file name must end in .png: " + v);
           o.screenshot = v;
         },
         "Write a PNG of the last frame (a name ending in .png)")
      ->type_name("FILE.png");
  cli.add_option("--screenshot-every", o.screenshotEvery,
                 "Headless, with --screenshot FILE.png: also write FILE_<frame>.png every N frames")
      ->check(CLI::Range(1, 1000000))
      ->type_name("N");
  cli.add_option("--audio-out", o.audioOut, "Record everything the game plays into a WAV file");
  cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen");
  cli.add_option("--width", o.width, "Window width")->check(CLI::Range(320, 7680));
  cli.add_option("--height", o.height, "Window height")->check(CLI::Range(240, 4320));
  auto* verbose = cli.add_flag("--verbose", o.verbose, "Show every log line, debug lines included (GW_LOG=debug)");
  cli.add_flag("--quiet", o.quiet, "Show only error lines (GW_LOG=error)")->excludes(verbose);
}

// --verbose and --quiet win over GW_LOG, which wins over the default (info).
bool SetLogLevel(const AppOptions& o) {
  Log::SetLevel(LogLevel::Info);
  if (const char* env = std::getenv("GW_LOG"); env && *env && !Log::SetLevel(std::string_view(env))) {
    std::cerr << "gunwheel: GW_LOG must be error, warn, info or debug, not \"" << std::string(env).substr(0, 40)
              << "\"" << std::endl;
    return false;
  }
  if (o.verbose) Log::SetLevel(LogLevel::Debug);
  if (o.quiet) Log::SetLevel(LogLevel::Error);
  return true;
}

// OpenAL Soft and ALSA write their own lines straight to stderr when no sound card answers
// ("ALSA lib pcm.c: Unknown PCM default", "AL lib: (EE) ..."). The game says "no sound device"
// once itself; their chatter is only for debugging, so it shows at the debug level only.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAudioLibraries() {
  if (Log::level() == LogLevel::Debug) return;
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  // Looked up at run time: the game does not link ALSA; OpenAL Soft loads it when it wants it.
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL))
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
      set(IgnoreAlsaError);
}

}  // namespace

int RunApp(int argc, char** argv, const GameHooks& hooks) {
  AppOptions o;
  CLI::App cli{"Gunwheel: arcade vehicle combat.", "gunwheel"};
  DescribeCommandLine(cli, o);
  if (hooks.options) hooks.options(cli);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cli.exit(e);  // --help, --version
  } catch (const CLI::ParseError& e) {
    std::cerr << "gunwheel: " << e.what() << "\n(gunwheel --help lists the options)" << std::endl;
    return kUsageError;
  }
  if (!SetLogLevel(o)) return kUsageError;
  QuietAudioLibraries();

  if (!o.headless && !HasDisplay()) {
    o.headless = true;
    std::cerr << "gunwheel: no display (DISPLAY and WAYLAND_DISPLAY are unset): playing " << HeadlessWhat(o)
              << " without a window for " << HeadlessSeconds(o)
              << " s of game time; set DISPLAY to play in a window" << std::endl;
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

  // A store that cannot be used says so in one line and the game plays from memory.
  engine.SetStore(SqliteStore::Open(o.storePath.empty() ? SqliteStore::DefaultPath() : o.storePath));

  const std::string& assets = engine.assets().sourceDir();
  std::error_code ec;
  if (!std::filesystem::is_directory(assets, ec)) {
    const char* env = std::getenv("GW_ASSETS");
    std::cerr << "gunwheel: the assets folder " << assets << " does not exist"
              << (env && *env ? " (GW_ASSETS names it)" : "") << std::endl;
    return kUsageError;
  }
  std::string scene = o.scene;
  if (scene.empty() && hooks.defaultScene) scene = hooks.defaultScene(o);
  if (scene.empty()) scene = DefaultScene(engine);
  if (scene.empty()) {
    std::cerr << "gunwheel: no scenes are listed in " << assets << "/scenes/build.json" << std::endl;
    return kUsageError;
  }
  std::string file = engine.assets().sourceDir() + "/scenes/" + scene + ".json";
  if (!Assets::IsName(scene) || !std::filesystem::exists(file, ec)) {
    std::cerr << "gunwheel: unknown scene \"" << scene << "\" (no " << file << ")" << std::endl;
    return kUsageError;
  }
  try {
    engine.LoadSceneNow(scene);
  } catch (const DataError& e) {
    std::cerr << "gunwheel: cannot load scene \"" << scene << "\": " << e.what() << std::endl;
    return 1;
  }
  // A windowed run's audio system opens the sound device itself when the scene first plays;
  // asking again here retried a missing device and said "no sound device" twice.
  if (!o.audioOut.empty() && !AudioOutput::StartRecording(o.audioOut)) return 1;
  if (!o.headless) {
    WindowOptions wo;
    // The last window's size, place and fullscreen, unless the command line says otherwise.
    wo.placementFile = ConfigFile::PathOf("window.ini");
    Window::Recall(wo);
    if (cli.count("--width")) wo.width = o.width;
    if (cli.count("--height")) wo.height = o.height;
    if (o.fullscreen) wo.fullscreen = true;
    if (!engine.GetSystem<RenderSystem>().OpenWindow(wo)) {
      // Running on without a window would play unseen at full speed until killed.
      std::cerr << "gunwheel: no window could be opened on the display " << Window::DisplayName()
                << "; --headless runs the game without one" << std::endl;
      return 1;
    }
  }
  if (hooks.start) hooks.start(engine, o);

  if (!o.headless) return RunWindowed(engine, o, hooks);
  return RunHeadless(engine, o, hooks);
}

}  // namespace gw
