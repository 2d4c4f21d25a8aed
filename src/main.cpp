// The gunwheel executable.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "autopilot/Autopilot.h"
#include "autopilot/StateHash.h"
#include "combat/WeaponChoice.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Engine.h"

// Fills in the hooks that make the general application into this game, then leaves the run to
// RunApp, whose result is the exit code. Nothing in the hooks runs while they are assigned.
int main(int argc, char** argv) {
  gw::GameHooks hooks;
  hooks.registerTypes = gw::RegisterGameTypes;
  // --weapon: the gun the car carries for this run, fitted again at every load of the level.
  static std::string weapon = "machinegun";
  // Static like `weapon`, so that lambdas without captures can use both; the option parser writes
  // to them and the later hooks read them.
  static bool hash = false;
  hooks.options = [](CLI::App& cli) {
    cli.add_flag("--hash", hash, "Add hash= (transforms and health of every live entity) to the summary line");
    // The check refuses a name that is not among WeaponChoices, so FitWeapon gets a known one.
    cli.add_option("--weapon", weapon, "Weapon of the car: machinegun, rocketLauncher, firegun, shotgun or carabin")
        ->check(CLI::IsMember(gw::combat::WeaponChoices()));
  };
  hooks.start = [](gw::Engine& engine, const gw::AppOptions& o) {
    // Fitted once straight away and then by the listener at each later load, since a loaded scene
    // brings a car without this choice.
    gw::combat::FitWeapon(engine, weapon);
    engine.AddSceneLoadedListener([&engine](const gw::SceneInfo&) { gw::combat::FitWeapon(engine, weapon); });
    if (o.autopilot) engine.scene().CreateEntity("Autopilot")->AddComponent<gw::Autopilot>();
  };
  // The game starts at its title card; the autopilot plays the arena, so it starts there.
  hooks.defaultScene = [](const gw::AppOptions& o) { return o.autopilot ? std::string("arena") : std::string(); };
  // Builds the summary from up to two parts: the autopilot's figures if there is one in the scene,
  // and the hash if asked for. With neither, the line is empty.
  hooks.summary = [](gw::Engine& engine) -> std::string {
    std::string line;
    if (auto* pilot = engine.scene().FindObjectOfType<gw::Autopilot>()) {
      char buf[384];
      std::snprintf(buf, sizeof buf,
                    "distance=%.1fm top_speed=%.1fm/s laps=%d paused_once=%d shots=%d score=%d kills=%d hits=%d "
                    "damage_taken=%.1f pickups=%d crates=%d deaths=%d sessions=%d survival=%.1f best_over=%d",
                    pilot->distance, pilot->topSpeed, pilot->laps, pilot->pausedOnce ? 1 : 0, pilot->shots,
                    pilot->score, pilot->kills, pilot->hits, pilot->damageTaken, pilot->pickups, pilot->crates,
                    pilot->deaths, pilot->sessions, pilot->survival, pilot->bestOver);
      line = buf;
    }
    if (hash) {
      char buf[32];
      // Zero-padded to 16 hex digits, so hashes from different runs compare as text; with "hash="
      // that is 21 characters.
      std::snprintf(buf, sizeof buf, "hash=%016llx",
                    static_cast<unsigned long long>(gw::StateHash::Of(engine.scene())));
      // The space only separates the two parts; a hash on its own starts the line.
      line += line.empty() ? buf : std::string(" ") + buf;
    }
    return line;
  };
  return gw::RunApp(argc, argv, hooks);
}
