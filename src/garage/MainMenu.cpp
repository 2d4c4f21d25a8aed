/*
 * Chooses the menu's language at creation and works its two language buttons. A click stores the
 * button's number, 0 for btnEng and 1 for btnCn, and ShowLanguageButton then hides the button
 * whose language is in use.
 */
#include "garage/MainMenu.h"

#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "session/GuiManager.h"

namespace gw {

GW_REGISTER(MainMenu)

void MainMenu::Reflect(TypeBuilder<MainMenu>& t) { t.Fields<&MainMenu::btnEng, &MainMenu::btnCn>(); }

void MainMenu::Awake() {
  GuiManager::ChooseLanguage();
  GuiManager::RefreshLocalisation();
  // The language is already applied here, so a missing button costs only the switch.
  if (!btnEng || !btnCn) {
    Log::Error("MainMenu: btnEng and btnCn must be set", &entity());
    return;
  }
  Ref<MainMenu> self(this);
  for (int l = 0; l < 2; ++l)
    (l == 0 ? btnEng : btnCn)->onClick.AddListener([self, l] {
      GuiManager::StoreLanguage(l);
      if (MainMenu* m = self.get()) m->ShowLanguageButton();
    });
  ShowLanguageButton();
}

void MainMenu::ShowLanguageButton() {
  if (!btnEng || !btnCn) return;
  btnEng->entity().SetActive(GuiManager::cgl != 0);
  btnCn->entity().SetActive(GuiManager::cgl == 0);
}

}  // namespace gw
