// The window feeds the input system: SDL events pushed into an offscreen window arrive as keys,
// pointer presses and releases, and the drawable size as the screen size.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/InputSystem.h"
#include "platform/input/InputTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/window/Window.h"
#include "support/World.h"
#include "../render/GlDriver.h"

namespace gw::testing {
namespace {

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPlatformUiTypes();
    RegisterPlatformInputTypes();
    WindowOptions o;
    o.offscreen = true;
    o.vsync = false;
    o.width = 640;
    o.height = 360;
    window = Window::Open(o, input());
    ASSERT_NE(window, nullptr);
    KeepGlDriverLoaded();
  }
  InputSystem& input() { return world.engine().GetSystem<InputSystem>(); }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static SDL_Event Key(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    return e;
  }

  World world;
  std::unique_ptr<Window> window;
};

TEST_F(WindowInputTest, EventsBecomeInputAndQuitEndsThePump) {
  EXPECT_EQ(input().screenWidth(), window->drawableWidth());
  EXPECT_EQ(input().screenHeight(), window->drawableHeight());
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 10;
  press.button.y = 20;  // from the top, in window units
  Push(press);
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_TRUE(input().key(KeyCode::A));
  EXPECT_TRUE(input().mouseButton(0));
  // Pixels from the bottom left, as the rest of the engine counts them.
  float sy = static_cast<float>(window->drawableHeight()) / 360.0f;
  EXPECT_FLOAT_EQ(input().mousePosition().y, static_cast<float>(window->drawableHeight()) - 20.0f * sy);
  // Focus lost: what was held is let go (its release happened in another window).
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  ASSERT_TRUE(window->PumpEvents());
  EXPECT_FALSE(input().key(KeyCode::A));
  EXPECT_FALSE(input().mouseButton(0));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_FALSE(window->PumpEvents());  // stays asked to quit
}

}  // namespace
}  // namespace gw::testing
