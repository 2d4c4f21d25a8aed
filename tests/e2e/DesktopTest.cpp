// The session as a desktop player meets it: the window losing the focus, the settings screen.
#include "SessionFixture.h"

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"

namespace gw::testing {
namespace {

TEST_F(SessionTest, LosingTheFocusDuringPlayPausesThroughThePauseButton) {
  Launch();
  ScriptedInput::LoseFocus();  // on the start screen there is nothing to pause
  world->Step();
  EXPECT_TRUE(Shown("PanelStart"));
  EXPECT_FALSE(Shown("PanelPause"));

  Click("btnStart");
  ScriptedInput::PressKey(KeyCode::W);
  world->RunSeconds(1);
  int clicksBefore = 0;
  Find("btnPause")->GetComponent<Button>()->onClick.AddListener([&clicksBefore] { ++clicksBefore; });
  ScriptedInput::LoseFocus();
  world->Step();
  EXPECT_EQ(clicksBefore, 1);  // the pause button's own click, not a path of its own
  EXPECT_TRUE(Shown("PanelPause"));
  EXPECT_FALSE(Shown("btnPause"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));  // the gas let go with the focus

  // Losing it again while paused leaves the pause screen as it is.
  ScriptedInput::LoseFocus();
  world->RunSeconds(1);
  EXPECT_TRUE(Shown("PanelPause"));
  Click("btnContinue");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(Shown("btnPause"));
}

}  // namespace
}  // namespace gw::testing
