// The gunwheel executable.
#include <cstdio>

#include "autopilot/Autopilot.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"

int main(int argc, char** argv) {
  gw::GameHooks hooks;
  hooks.registerTypes = gw::RegisterGameTypes;
  hooks.start = [](gw::Engine& engine, const gw::AppOptions& o) {
    if (o.autopilot) engine.scene().CreateEntity("Autopilot")->AddComponent<gw::Autopilot>();
  };
  // The game starts at its title card; the autopilot plays the arena, so it starts there.
  hooks.defaultScene = [](const gw::AppOptions& o) { return o.autopilot ? std::string("arena") : std::string(); };
  hooks.summary = [](gw::Engine& engine) -> std::string {
    auto* pilot = engine.scene().FindObjectOfType<gw::Autopilot>();
    if (!pilot) return {};
    char buf[128];
    std::snprintf(buf, sizeof buf, "distance=%.1fm top_speed=%.1fm/s laps=%d paused_once=%d", pilot->distance,
                  pilot->topSpeed, pilot->laps, pilot->pausedOnce ? 1 : 0);
    return buf;
  };
  return gw::RunApp(argc, argv, hooks);
}
