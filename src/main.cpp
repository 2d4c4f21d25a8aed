// The gunwheel executable.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "autopilot/Autopilot.h"
#include "combat/WeaponChoice.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"

int main(int argc, char** argv) {
  gw::GameHooks hooks;
  hooks.registerTypes = gw::RegisterGameTypes;
  // --weapon: the gun the car carries for this run, fitted again at every load of the level.
  static std::string weapon = "machinegun";
  hooks.options = [](CLI::App& cli) {
    cli.add_option("--weapon", weapon, "Weapon of the car: machinegun, rocketLauncher, firegun, shotgun or carabin")
        ->check(CLI::IsMember(gw::combat::WeaponChoices()));
  };
  hooks.start = [](gw::Engine& engine, const gw::AppOptions& o) {
    gw::combat::FitWeapon(engine, weapon);
    engine.AddSceneLoadedListener([&engine](const gw::SceneInfo&) { gw::combat::FitWeapon(engine, weapon); });
    if (o.autopilot) engine.scene().CreateEntity("Autopilot")->AddComponent<gw::Autopilot>();
  };
  // The game starts at its title card; the autopilot plays the arena, so it starts there.
  hooks.defaultScene = [](const gw::AppOptions& o) { return o.autopilot ? std::string("arena") : std::string(); };
  hooks.summary = [](gw::Engine& engine) -> std::string {
    auto* pilot = engine.scene().FindObjectOfType<gw::Autopilot>();
    if (!pilot) return {};
    char buf[128];
    std::snprintf(buf, sizeof buf, "distance=%.1fm top_speed=%.1fm/s laps=%d paused_once=%d shots=%d", pilot->distance,
                  pilot->topSpeed, pilot->laps, pilot->pausedOnce ? 1 : 0, pilot->shots);
    return buf;
  };
  return gw::RunApp(argc, argv, hooks);
}
