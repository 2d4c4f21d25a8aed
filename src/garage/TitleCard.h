#pragma once
// The title card of the first scene: shown for a moment, then the main menu loads.
#include <string>

#include "platform/core/Component.h"

namespace gw {

class TitleCard : public Component {
  GW_COMPONENT(TitleCard, Component)

  std::string nextScene = "menu";
  float seconds = 1.5f;  // real time the card stays

  void Start() override;
  void LoadNext();

  static void Reflect(TypeBuilder<TitleCard>& t);
};

}  // namespace gw
