/*
 * Checks two ways in which texts follow a language number. A screen label switches between its
 * Chinese string and its scene text by the static GuiManager::cgl, when SetLocalisation runs or
 * its screen is shown. The career table takes the number stored through PlayerData when it becomes
 * active, and static calls then answer from it. Each test first sets the number it starts from,
 * because both live outside the fixture's world.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/core/Entity.h"
#include "platform/ui/Text.h"
#include "session/GuiManager.h"
#include "session/Localisation.h"
#include "session/LocalisationText.h"
#include "session/PlayerData.h"
#include "support/World.h"

namespace gw::testing {
namespace {

class LocalisationFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformTypes();
    RegisterGameTypes();
  }
  // The Text gets its string before the LocalisationText is added, so the scene text is in place
  // whenever the label captures it.
  LocalisationText* Label(const char* sceneText, const char* cn) {
    Entity* e = world.CreateEntity("Label");
    e->AddComponent<Text>()->text = sceneText;
    auto* l = e->AddComponent<LocalisationText>();
    l->cn = cn;
    return l;
  }
  World world;
};

TEST_F(LocalisationFixture, LabelShowsChineseOrItsOwnSceneText) {
  GuiManager::cgl = 1;
  LocalisationText* l = Label("Continue", "继续");
  Text* t = l->GetComponent<Text>();
  l->SetLocalisation();
  EXPECT_EQ(t->text, "继续");
  GuiManager::cgl = 0;
  l->SetLocalisation();
  EXPECT_EQ(t->text, "Continue");  // the scene text, captured the first time
  GuiManager::cgl = 5;  // any non-zero number is Chinese
  l->SetLocalisation();
  EXPECT_EQ(t->text, "继续");

  LocalisationText* empty = Label("Restart", "");
  empty->SetLocalisation();
  EXPECT_EQ(empty->GetComponent<Text>()->text, "");
  GuiManager::cgl = 0;
  empty->SetLocalisation();
  EXPECT_EQ(empty->GetComponent<Text>()->text, "Restart");
}

TEST_F(LocalisationFixture, LabelRefreshesWhenItsScreenIsShown) {
  GuiManager::cgl = 1;
  Entity* panel = world.CreateEntity("Panel");
  panel->SetActive(false);
  Entity* e = world.CreateEntity("Caption", &panel->transform());
  e->AddComponent<Text>()->text = "Paused";
  e->AddComponent<LocalisationText>()->cn = "已暂停";
  panel->SetActive(true);
  EXPECT_EQ(e->GetComponent<Text>()->text, "已暂停");  // enabled at creation
  panel->SetActive(false);
  // The language changes while the panel is hidden and no SetLocalisation call follows, so showing
  // the panel has to refresh the child label.
  GuiManager::cgl = 0;
  panel->SetActive(true);
  EXPECT_EQ(e->GetComponent<Text>()->text, "Paused");
}

TEST_F(LocalisationFixture, CareerTableAnswersInTheLanguageOfItsCreation) {
  PlayerData::SetCLanguage(2);
  Entity* e = world.CreateEntity("Table");
  // Inactive until clList is filled, so the table wakes with its rows in place. Columns count from
  // 0: language 2 is "Los".
  e->SetActive(false);
  auto* table = e->AddComponent<Localisation>();
  table->clList = {Cl{"start", "Start", "Старт", "Los", "开始"}, Cl{"only", "Only English", "", "", ""}};
  e->SetActive(true);
  EXPECT_EQ(Localisation::cl.get(), table);
  EXPECT_EQ(Localisation::GetCL(0), "Los");
  EXPECT_EQ(Localisation::GetAll(0), "Start\nСтарт\nLos");
  EXPECT_EQ(Localisation::GetAll(1), "Only English\n\n");
  PlayerData::SetCLanguage(3);  // a later change does not reach the table
  EXPECT_EQ(Localisation::GetCL(0), "Los");
  Localisation::cgl = 3;
  EXPECT_EQ(Localisation::GetCL(0), "开始");

  PlayerData::SetCLanguage(5);  // a stored language the table has no column for
  // Waking a second table reads the stored number again, replacing the 3 set by hand; 5 lies past
  // columns 0 to 3.
  Entity* again = world.CreateEntity("Table2");
  again->SetActive(false);
  again->AddComponent<Localisation>()->clList = table->clList;
  again->SetActive(true);
  EXPECT_EQ(Localisation::GetCL(0), "");
}

}  // namespace
}  // namespace gw::testing
