#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"

namespace gw {

namespace {

KeyCode KeyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

bool PadButtonFromSdl(uint8_t b, GamepadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
    default: return false;
  }
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, InputSystem& input) {
  std::unique_ptr<Window> w(new Window(input));
  if (!w->Init(options)) return nullptr;
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
  if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Init(const WindowOptions& o) {
  if (o.offscreen && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("No window: SDL video could not start: ") + SDL_GetError());
    return false;
  }
  videoInit_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, o.stencil ? 8 : 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(o.width, 1),
                             std::max(o.height, 1), flags);
  if (!window_) {
    Log::Error(std::string("No window: ") + SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("No OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // Vsync may be refused (Xvfb does): not fatal, Present() paces the frames instead.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  fullscreen_ = o.fullscreen;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    padsInit_ = true;
    SDL_GameControllerEventState(SDL_ENABLE);
  }
  UpdateDrawableSize();
  lastPresent_ = SDL_GetPerformanceCounter();
  return true;
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::UpdateDrawableSize() {
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  drawableW_ = std::max(drawableW_, 1);
  drawableH_ = std::max(drawableH_, 1);
  input_.SetScreenSize(drawableW_, drawableH_);
  input_.SetFullscreen(fullscreen_);
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  UpdateDrawableSize();
}

int Window::FingerIndex(int64_t id, bool create) {
  for (auto& [fid, idx] : fingers_)
    if (fid == id) return idx;
  if (!create) return -1;
  int idx = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [idx](const auto& f) { return f.second == idx; })) ++idx;
  fingers_.emplace_back(id, idx);
  return idx;
}

bool Window::PumpEvents() {
  InputSystem& in = input_;
  int winW = 1, winH = 1;
  SDL_GetWindowSize(window_, &winW, &winH);
  float sx = static_cast<float>(drawableW_) / static_cast<float>(std::max(winW, 1));
  float sy = static_cast<float>(drawableH_) / static_cast<float>(std::max(winH, 1));
  auto toScreen = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * sx, static_cast<float>(drawableH_) - static_cast<float>(y) * sy);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          UpdateDrawableSize();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          in.ReleaseAll();  // keys let go while another window had focus must not stay held
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        if (down && (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                     (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          SetFullscreen(!fullscreen_);
          break;
        }
        in.FeedKey(KeyFromScancode(e.key.keysym.scancode), down);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as fingers
        in.FeedMouseMove(toScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (b < 0) break;
        in.FeedMouseMove(toScreen(e.button.x, e.button.y));
        in.FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        in.FeedMouseWheel(e.wheel.preciseY);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Vec2 p(e.tfinger.x * static_cast<float>(drawableW_), (1.0f - e.tfinger.y) * static_cast<float>(drawableH_));
        int idx = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (idx < 0) break;
        TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                        : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                 : TouchPhase::Moved;
        in.FeedTouch(idx, p, ph);
        if (e.type == SDL_FINGERUP)
          std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
          pads_.push_back(c);
          in.FeedGamepadConnected(true);
          Log::Info(std::string("Gamepad connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads_, [&](SDL_GameController* c) {
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
          SDL_GameControllerClose(c);
          return true;
        });
        if (pads_.empty()) in.FeedGamepadConnected(false);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        GamepadButton gb;
        if (PadButtonFromSdl(e.cbutton.button, gb)) in.FeedGamepadButton(gb, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        float v = static_cast<float>(e.caxis.value) / 32767.0f;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX: in.FeedGamepadAxis(GamepadAxis::LeftX, v); break;
          case SDL_CONTROLLER_AXIS_LEFTY: in.FeedGamepadAxis(GamepadAxis::LeftY, -v); break;  // ours is y up
          case SDL_CONTROLLER_AXIS_RIGHTX: in.FeedGamepadAxis(GamepadAxis::RightX, v); break;
          case SDL_CONTROLLER_AXIS_RIGHTY: in.FeedGamepadAxis(GamepadAxis::RightY, -v); break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.FeedGamepadAxis(GamepadAxis::LeftTrigger, v); break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in.FeedGamepadAxis(GamepadAxis::RightTrigger, v); break;
          default: break;
        }
        break;
      }
      default: break;
    }
  }
  return !quit_;
}

void Window::Present(int targetFrameRate) {
  SDL_GL_SwapWindow(window_);
  if (targetFrameRate <= 0) return;
  // Hold the game's frame rate even where vsync is refused or runs faster.
  uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t period = freq / static_cast<uint64_t>(targetFrameRate);
  uint64_t deadline = lastPresent_ + period;
  uint64_t now = SDL_GetPerformanceCounter();
  if (now < deadline) {
    uint64_t waitMs = (deadline - now) * 1000 / freq;
    if (waitMs > 1) SDL_Delay(static_cast<Uint32>(waitMs - 1));
    while (SDL_GetPerformanceCounter() < deadline) {
    }
    lastPresent_ = deadline;
  } else {
    // Late by more than a frame: start counting again rather than rushing to catch up.
    lastPresent_ = now - deadline > period ? now : deadline;
  }
}

}  // namespace gw
