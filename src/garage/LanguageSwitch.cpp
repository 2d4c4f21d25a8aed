/*
 * Chooses the screen language at creation and, where both buttons exist, lets the player change
 * it. A click stores 0 from btnEng or 1 from btnCn, then the buttons are shown again according to
 * GuiManager::cgl.
 */
#include "garage/LanguageSwitch.h"

#include "platform/core/Entity.h"
#include "platform/ui/Button.h"
#include "session/GuiManager.h"

namespace gw {

GW_REGISTER(LanguageSwitch)

void LanguageSwitch::Reflect(TypeBuilder<LanguageSwitch>& t) {
  t.Fields<&LanguageSwitch::btnEng, &LanguageSwitch::btnCn>();
}

void LanguageSwitch::Awake() {
  GuiManager::ChooseLanguage();
  GuiManager::RefreshLocalisation();
  if (!btnEng || !btnCn) return;  // a screen without the switch
  Ref<LanguageSwitch> self(this);
  for (int l = 0; l < 2; ++l)
    (l == 0 ? btnEng : btnCn)->onClick.AddListener([self, l] {
      // Stored even if this component is gone by then; only the redraw needs it.
      GuiManager::StoreLanguage(l);
      if (LanguageSwitch* m = self.get()) m->ShowLanguageButton();
    });
  ShowLanguageButton();
}

void LanguageSwitch::ShowLanguageButton() {
  if (!btnEng || !btnCn) return;
  btnEng->entity().SetActive(GuiManager::cgl != 0);
  btnCn->entity().SetActive(GuiManager::cgl == 0);
}

}  // namespace gw
