// libFuzzer entry for the data loaders. The first byte picks the loader ('s' scene, 't' template,
// 'a' animation controller, 'b' build list; any other byte by its value modulo four), the rest
// is the file. Every input gets a fresh engine, so one input cannot change what the next sees.
// A DataError is the expected answer to a bad file; anything else escaping, a crash or a
// sanitizer report is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/GameTypes.h"
#include "platform/animation/AnimatorController.h"
#include "platform/app/App.h"
#include "platform/core/DataNode.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/SceneLoader.h"

namespace {
enum class Kind { Scene, Template, Controller, BuildList };

Kind KindOf(uint8_t b) {
  switch (b) {
    case 's': return Kind::Scene;
    case 't': return Kind::Template;
    case 'a': return Kind::Controller;
    case 'b': return Kind::BuildList;
    default: return static_cast<Kind>(b % 4);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  gw::Log::SetQuiet(true);
  gw::RegisterPlatformTypes();
  gw::RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  gw::EngineOptions options;
  options.headless = true;
  gw::Engine engine(options);
  try {
    switch (KindOf(data[0])) {
      case Kind::Scene: gw::SceneLoader::LoadSceneText(engine.scene(), text, "fuzz.json"); break;
      case Kind::Template: gw::SceneLoader::LoadTemplateText(engine.scene(), text, "fuzz.json"); break;
      case Kind::Controller: gw::AnimatorController::ParseText(text, "fuzz.json"); break;
      case Kind::BuildList: gw::SceneLoader::ParseBuildListText(text, "fuzz.json"); break;
    }
  } catch (const gw::DataError&) {
  }
  return 0;
}
