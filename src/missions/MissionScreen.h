#pragma once
// The mission level's own flow around the mission manager: at start it shows the stored mission
// (with the open additive ones); once the player's car is out it fits it for the mission and puts
// it on the start point; a reached objective moves the career on to the next mission; the
// restart button rebuilds the current mission from its template and puts the car back. The
// level's music plays its mission playlist.
//
// Rules of our missions: a normal mission is done when the car reaches its objective; the next
// one is then the current mission (after the last, the first again) and the car starts it from
// the start point. An additive mission is done when its objective is reached, and is stored as
// completed.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Button;
class Text;

class MissionScreen : public Component {
  GW_COMPONENT(MissionScreen, Component)

  Ref<Text> labelMission;   // "Mission " and the current number
  Ref<Button> btnRestart;   // restarts the current mission
  int missionCount = 3;     // normal missions of the level, numbered from 1
  bool carPlaced = false;   // the car has been fitted and put on the start point

  void Start() override;
  void Update() override;

  void ShowCurrent();
  void Complete(Entity& mission);
  void Restart();
  // The level's music player switches to its mission playlist.
  void MissionMusic();

  static void Reflect(TypeBuilder<MissionScreen>& t);
};

}  // namespace gw
