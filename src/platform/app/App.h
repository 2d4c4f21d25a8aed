#pragma once
// The gunwheel executable's engine side: command line, engine set-up, the frame loop (windowed
// on the wall clock, or headless on the virtual clock) and the summary line of headless runs.
#include <cstdint>
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace gw {

class Engine;

struct AppOptions {
  bool headless = false;
  double seconds = 0;  // 0: until the window closes (windowed) / 60 s (headless)
  uint64_t seed = 1;
  std::string storePath;  // empty: the default location
  std::string lang;       // empty: from the locale
  std::string scene;      // empty: the first scene of the build list
  bool autopilot = false;
  std::string screenshot;  // PNG of the last frame
  int screenshotEvery = 0;  // > 0: also a numbered PNG every this many frames (headless)
  std::string audioOut;    // WAV of everything the game plays
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  bool verbose = false;  // every log line, debug included
  bool quiet = false;    // error lines only
};

// What the game adds to the engine's application.
struct GameHooks {
  std::function<void(CLI::App&)> options;               // the game's own command-line options
  std::function<void()> registerTypes;                  // the game's component types
  std::function<void(Engine&, const AppOptions&)> start;  // after the first scene load (autopilot)
  std::function<std::string(Engine&)> summary;           // extra fields of the summary line
  // The scene to start without --scene; empty (or no hook): the first scene of the build list.
  std::function<std::string(const AppOptions&)> defaultScene;
};

// Parses argv, runs, returns the process exit code.
int RunApp(int argc, char** argv, const GameHooks& hooks);

// Every platform module's component types and asset loaders.
void RegisterPlatformTypes();

// The one-line summary of a headless run: no wall-clock figures, so one seed prints one line.
std::string SummaryLine(Engine& engine);

}  // namespace gw
