#pragma once
// An on-screen instrument panel for the car the orbit camera looks at: rev needle, speed with
// its unit, the engaged gear, one button per axle switching it between powered and passive, and
// entries for anti-lock, all-wheel drive and a scene reload. The axle buttons are rebuilt
// whenever the orbit camera's target changes.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Text;
class VehicleController;

class Dashboard : public Component {
  GW_COMPONENT(Dashboard, Component)

  Ref<Transform> vehicle;        // the car shown: the orbit camera's TargetLookAt
  Ref<Transform> oldVehicle;     // the car shown in the previous frame
  Ref<Entity> rpmNeedle;         // turned about its z axis
  Ref<Text> unitUI;              // "km/h" or "mph"
  Ref<Text> speedUI;             // the speed as a whole number
  Ref<Text> gearUI;              // the gear name
  float maxRpm = 10000;          // engine speed at the end of the needle's travel
  float maxRpmAngle = 315;       // needle angle at maxRpm, degrees
  float zeroRpmAngle = 225;      // needle angle at zero, degrees
  bool isMetric = true;
  int speed = 0;                 // speed shown
  int gear = 0;                  // gear index shown
  std::string gearText;          // gear name shown
  float rpm = 0;                 // smoothed engine speed for the needle
  float targetRpm = 0;           // engine speed read this frame
  Ref<Entity> transaxleButtonTemplate;  // a button with a text label among its children
  Ref<Entity> canvas;            // parent of the axle buttons
  std::vector<Ref<Entity>> transaxleButtons;  // one per axle, in axle order
  std::vector<std::string> gears;  // gear name per gear index: "R", "N", "1" .. "20"

  Dashboard();

  void Start() override;
  void Update() override;

  void InitButtons();
  void SetMeter();
  void SetSpeed(float currentSpeed);
  void SetGear(int currentGear);
  void ToggleAxle(int nr);
  void ToggleAbs(bool toggle);
  void ToggleAwd(bool toggle);
  void levelReset();

  // The needle angle for an engine speed, degrees.
  float NeedleAngle(float atRpm) const;

  static void Reflect(TypeBuilder<Dashboard>& t);

 private:
  VehicleController* Car() const;
  void Label(int nr, bool powered);
};

}  // namespace gw
