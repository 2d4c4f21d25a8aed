#pragma once
// A driver that plays a session the way a player does: it taps the on-screen start button,
// drives laps of the level by holding the on-screen gas, brake, left and right buttons (never
// by touching the car's fields), holds the fire button whenever it drives, pauses and continues
// once, and keeps the figures of the run.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace gw {

class Button;
class ControlButtons;
class SharedHoldButtonAxis;
class VehicleController;
class Weapon;

class Autopilot : public Component {
  GW_COMPONENT(Autopilot, Component)

  // The lap, in order, on the ground plane (y is ignored).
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

  // Figures of the run.
  float distance = 0;  // metres driven
  float topSpeed = 0;  // m/s
  int laps = 0;
  int shots = 0;  // rounds the car's weapon fired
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
  Ref<Entity> held_[3];
  void CountShots();
  // The car and its on-screen controls, found again only once gone or inactive.
  Ref<VehicleController> car_;
  Ref<ControlButtons> controls_;
  Ref<SharedHoldButtonAxis> fire_;
  Ref<Weapon> weapon_;
  int lastBullets_ = -1;
  Vec3 lastPosition_{0};
  bool havePosition_ = false;
  float slowFor_ = 0;
  float reverseLeft_ = 0;
};

}  // namespace gw
