#pragma once
// The main menu: the buttons to the arcade arena, the garage, the showroom and the missions are
// SceneButtons; this component chooses the screen language as the session screens do and works
// the language switch (only the button of the other language is shown).
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Button;

class MainMenu : public Component {
  GW_COMPONENT(MainMenu, Component)

  Ref<Button> btnEng;
  Ref<Button> btnCn;

  void Awake() override;

  static void Reflect(TypeBuilder<MainMenu>& t);

 private:
  void ShowLanguageButton();
};

}  // namespace gw
