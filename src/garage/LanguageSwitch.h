#pragma once
// The screen language of a career screen (main menu, garage, showroom), which may come before
// any session: chosen at creation as the session screens choose it. With its two buttons set it
// also works the language switch, showing only the button of the other language.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gw {

class Button;

class LanguageSwitch : public Component {
  GW_COMPONENT(LanguageSwitch, Component)

  Ref<Button> btnEng;
  Ref<Button> btnCn;

  void Awake() override;

  static void Reflect(TypeBuilder<LanguageSwitch>& t);

 private:
  void ShowLanguageButton();
};

}  // namespace gw
