#pragma once
// A driver that plays the arena the way a player does, through the on-screen buttons only
// (never by touching the car's fields): it taps start, hunts the nearest enemy and fires while
// one is in front within range, rams when it has no rounds or the enemy is already under the
// bumper, goes for crates and pickups when low on health or rounds, keeps out of the water, and
// after a game over taps play again until the run ends. It keeps the figures of the run.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class Button;
class ControlButtons;
class PlayerHealth;
class SharedHoldButtonAxis;
class VehicleController;
class Weapon;

class Autopilot : public Component {
  GW_COMPONENT(Autopilot, Component)

  // The lap driven while no enemy is about, in order, on the ground plane (y is ignored).
  std::vector<Vec3> waypoints{{-62, 0, -62}, {-62, 0, 0}, {-62, 0, 62}, {0, 0, 62},
                              {62, 0, 62},   {62, 0, 0},  {62, 0, -62}, {0, 0, -62}};
  float waypointRadius = 10;   // metres: close enough, take the next one
  float steerDeadZone = 6;     // degrees of heading error that need no steering
  float cornerSpeed = 12;      // m/s: above this, brake for sharp turns
  float startDelay = 1.5f;     // seconds on the start screen before pressing start
  float pauseAfter = 20;       // seconds of driving before the pause
  float pauseLength = 1;       // seconds (real time) paused
  float stuckTime = 2;         // seconds under 1 m/s with the gas held: stuck against something
  float reverseTime = 1.5f;    // seconds of backing out, steering the other way
  float circleTime = 3;        // seconds an enemy may stay behind the car before it backs round
  float circleRange = 25;      // metres: an enemy behind and this close is being circled
  float fireRange = 45;        // metres: an enemy this close and in front is worth a round
  float fireCone = 10;         // degrees either side of the nose counted as in front
  float ramRange = 7;          // metres: closer than this, drive through instead of aiming
  float lowHealth = 0.4f;      // share of full health under which health is fetched first
  float lowAmmo = 0.15f;       // share of the starting rounds under which rounds are fetched
  float waterMargin = 8;       // metres kept from the edge of a water area
  float lookAhead = 12;        // metres ahead checked for water
  float playAgainDelay = 2;    // seconds (real time) on the game-over screen
  float scanInterval = 0.25f;  // seconds between searches of the level for enemies and supplies

  // Figures of the run.
  float distance = 0;  // metres driven
  float topSpeed = 0;  // m/s
  int laps = 0;
  int shots = 0;        // rounds the car's weapon fired
  int score = 0;        // best session score of the run
  int bestOver = 0;     // best score a session had at its game over (what the store keeps)
  int kills = 0;        // enemies that died
  int hits = 0;         // times an enemy lost health
  float damageTaken = 0;  // health the car lost
  int pickups = 0;      // pickups lying in the level that the car took
  int crates = 0;       // dropped crates the car took
  int deaths = 0;       // game overs
  int sessions = 0;     // sessions started (start, then each play again)
  float survival = 0;   // seconds from start to the first game over (or to now)
  bool diedOnce = false;
  int waypointIndex = 0;
  bool started = false;
  bool pausedOnce = false;

  void Start() override;
  void Update() override;
  Routine Drive();

  static void Reflect(TypeBuilder<Autopilot>& t);

 private:
  enum Finger { kThrottleFinger = 0, kSteerFinger = 1, kFireFinger = 2 };
  void Hold(int finger, Entity* button);  // null releases
  void Tap(Button* button);
  bool GameOverShown() const;
  bool Playing() const;
  void Scan();
  void CountFigures(VehicleController& car);
  bool NearWater(Vec3 p) const;
  Ref<Entity> held_[3];
  // The car and its on-screen controls, found again only once gone or inactive.
  Ref<VehicleController> car_;
  Ref<ControlButtons> controls_;
  Ref<SharedHoldButtonAxis> fire_;
  Ref<Weapon> weapon_;
  Ref<PlayerHealth> health_;
  int lastBullets_ = -1;
  float lastHealth_ = -1;
  Vec3 lastPosition_{0};
  bool havePosition_ = false;
  float slowFor_ = 0;
  float behindFor_ = 0;
  float reverseLeft_ = 0;
  float scanLeft_ = 0;
  double sessionStart_ = 0;
  // What the last search found, followed every frame for the figures. Each remembers the
  // state it was last seen in, so a change is counted once.
  struct Tracked {
    Ref<Component> c;
    int health = 0;   // enemies: health when last seen
    bool done = false;  // enemies: dying; supplies: taken
    bool melee = false;
    int kind = 0;     // supplies: 0 ammo pickup, 1 health pickup, 2 ammo crate, 3 health crate
  };
  std::vector<Component*> found_[7];  // one scan's finds by kind, kept for their room
  std::vector<Tracked> enemies_;
  std::vector<Tracked> supplies_;
  struct Water {
    Vec3 centre{0};
    Vec3 half{0};
  };
  std::vector<Water> water_;
};

}  // namespace gw
