#pragma once
// Shows its label's English or Chinese text according to the screen language
// (GuiManager::cgl). The English text is the label's own scene text, captured the first time.
#include <string>

#include "platform/core/Component.h"

namespace gw {

class LocalisationText : public Component {
  GW_COMPONENT(LocalisationText, Component)

  std::string cn;  // the Chinese text

  void SetLocalisation();
  void OnEnable() override;

  static void Reflect(TypeBuilder<LocalisationText>& t);

 private:
  std::string eng;  // the English text, taken from the label when first needed
};

}  // namespace gw
