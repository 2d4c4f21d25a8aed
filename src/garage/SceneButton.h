#pragma once
// A menu button that leaves for another scene: the button on this entity loads `scene` when
// clicked. `startGame` is what the session there does on arrival: true starts it at once, false
// shows its start screen.
#include <string>

#include "platform/core/Component.h"

namespace gw {

class SceneButton : public Component {
  GW_COMPONENT(SceneButton, Component)

  std::string scene;       // the scene's name
  bool startGame = false;  // GameManager.startGame for the scene loaded

  void Awake() override;
  void Go();

  static void Reflect(TypeBuilder<SceneButton>& t);
};

}  // namespace gw
