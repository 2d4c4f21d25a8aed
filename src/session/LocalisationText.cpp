/*
 * Rewrites the Text on its own entity each time the component is enabled; a language change while
 * it stays enabled needs another SetLocalisation call.
 */
#include "session/LocalisationText.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "session/GuiManager.h"

namespace gw {

GW_REGISTER(LocalisationText)

void LocalisationText::Reflect(TypeBuilder<LocalisationText>& t) {
  t.Fields<&LocalisationText::cn>()
      .Methods<&LocalisationText::SetLocalisation>();
}

void LocalisationText::OnEnable() { SetLocalisation(); }

void LocalisationText::SetLocalisation() {
  Text* label = GetComponent<Text>();
  if (!label) {
    Log::Error("LocalisationText: no Text on this entity", &entity());
    return;
  }
  // Captured before the first overwrite, since afterwards the label may hold cn.
  if (eng.empty()) eng = label->text;
  label->text = GuiManager::cgl == 0 ? eng : cn;
}

}  // namespace gw
