/*
 * Opens an SDL window with a GL context, turns SDL events into Feed calls on the InputSystem and
 * paces the frames. Init acquires video, window, context and controllers in turn, and the
 * destructor reads the same members to undo however much of that succeeded. Positions leave
 * PumpEvents in drawable pixels with y up, so drawableW_ and drawableH_ must be current before
 * events are converted. The windowed size and place are tracked apart from the fullscreen state;
 * SavePlacement writes them out and Recall reads them into the options of a later Open.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/ConfigFile.h"
#include "platform/core/InstalledData.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"

namespace gw {

namespace {

// Scancodes name physical key positions, so the result does not depend on the keyboard layout.
// Keys outside the ranges and the list become KeyCode::None.
KeyCode KeyFromScancode(SDL_Scancode s) {
  // Relies on KeyCode keeping its letters in one unbroken run, as SDL does: C is two past A in
  // both. The digit and function key ranges below need the same.
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL places 0 after 9, so it falls outside the 1 to 9 range above and needs its own case.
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

// Returns false and leaves `out` unwritten for buttons with no counterpart, so callers must test
// the result before reading it.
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

// A variable that is present but empty counts as not set.
bool Set(const char* var) {
  const char* v = std::getenv(var);
  return v && *v;
}

// The installed icon, else the build tree's.
std::string DefaultIconFile() {
  std::string installed = InstalledDataPath("icons/gunwheel-256.png");
  return installed.empty() ? GW_BUILD_ICON_FILE : installed;
}

}  // namespace

// DISPLAY wins when both are set, the same preference Init gives to x11 over wayland.
std::string Window::DisplayName() {
  if (Set("DISPLAY")) return std::string(std::getenv("DISPLAY")) + " (DISPLAY)";
  if (Set("WAYLAND_DISPLAY")) return std::string(std::getenv("WAYLAND_DISPLAY")) + " (WAYLAND_DISPLAY)";
  return {};
}

// Leaves the options as they were when the file does not load, so the caller's defaults survive a
// first run.
void Window::Recall(WindowOptions& o) {
  ConfigFile f(o.placementFile);
  if (!f.Load()) return;
  auto w = f.GetInt("width", 320, 7680), h = f.GetInt("height", 240, 4320);
  // Width and height are taken as a pair: one without the other would mix a saved side with a
  // default one.
  if (w && h) {
    o.width = *w;
    o.height = *h;
  }
  // The limits also turn away SDL's "centred" marker, a number far above 100000, which
  // SavePlacement writes when a centred window started fullscreen and never left it. The next
  // window is then centred again.
  auto x = f.GetInt("x", -100000, 100000), y = f.GetInt("y", -100000, 100000);
  if (x && y) {
    o.placed = true;
    o.x = *x;
    o.y = *y;
  }
  if (auto fs = f.GetInt("fullscreen", 0, 1)) o.fullscreen = *fs == 1;
}

// The constructor is private, hence the plain new. When Init fails, leaving this function destroys
// the half-built window and releases whatever had started.
std::unique_ptr<Window> Window::Open(const WindowOptions& options, InputSystem& input) {
  std::unique_ptr<Window> w(new Window(input));
  if (!w->Init(options)) return nullptr;
  return w;
}

// Also runs after a failed Init, so each step checks that its resource exists. The placement is
// saved first, the context goes before the window it was made for, and controllers are closed
// before their subsystem quits.
Window::~Window() {
  if (window_) SavePlacement();
  if (context_) SDL_GL_DeleteContext(context_);
  for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
  if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Returns false at the first step the window cannot do without; cleaning up is left to the
// destructor. An SDL_VIDEODRIVER set by the user overrides the driver choice made here.
bool Window::Init(const WindowOptions& o) {
  if (!Set("SDL_VIDEODRIVER")) {
    // Left to choose, SDL tries its offscreen driver when the display named by DISPLAY does not
    // answer, and the game would run on with no window at all. A window asked for is a window
    // on the display the environment names, or none.
    if (o.offscreen)
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else if (Set("DISPLAY"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, Set("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
    else if (Set("WAYLAND_DISPLAY"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // The display is named only when one was really tried: an offscreen start or an environment
    // without a display gets the general wording.
    std::string display = DisplayName();
    Log::Error("No window: " + (o.offscreen || display.empty() ? std::string("SDL video could not start")
                                                               : "cannot open the display " + display) +
               ": " + SDL_GetError());
    return false;
  }
  // Set only after success, so that the destructor quits the subsystem only if this window started
  // it.
  videoInit_ = true;
  // SDL applies the GL attributes while creating the window and context, so they all have to be
  // set before SDL_CreateWindow.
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
  int x = o.placed ? o.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  int y = o.placed ? o.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  // Keeps at least 1 × 1 for a zero or negative size in the options.
  windowedW_ = std::max(o.width, 1);
  windowedH_ = std::max(o.height, 1);
  window_ = SDL_CreateWindow(o.title.c_str(), x, y, windowedW_, windowedH_, flags);
  if (!window_) {
    Log::Error(std::string("No window: ") + SDL_GetError());
    return false;
  }
  windowedX_ = x;
  windowedY_ = y;
  // Swaps the requested place, perhaps only the "centred" marker, for the real one. A fullscreen
  // window would report the fullscreen position, so there the request is kept for later.
  if (!o.fullscreen) SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  placementFile_ = o.placementFile;
  SetIcon(o.iconFile.empty() ? DefaultIconFile() : o.iconFile);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("No OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // Vsync may be refused (Xvfb does): not fatal, Present() paces the frames instead.
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  // Must come before UpdateDrawableSize, which passes this flag on to the input system.
  fullscreen_ = o.fullscreen;
  // Controllers are optional: if the subsystem fails, the window still opens and padsInit_ stays
  // false.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    padsInit_ = true;
    SDL_GameControllerEventState(SDL_ENABLE);
  }
  UpdateDrawableSize();
  // Gives the first Present a starting point; left at 0, its deadline would be meaningless.
  lastPresent_ = SDL_GetPerformanceCounter();
  return true;
}

void Window::SetIcon(const std::string& file) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds, which the row length of w *
  // 4 bytes below depends on.
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    // A missing icon is cosmetic: the window works without one.
    Log::Debug("Window icon " + file + " not read: " + (stbi_failure_reason() ? stbi_failure_reason() : "unknown"));
    return;
  }
  // The surface borrows `pixels` rather than copying them, so the pixels may be freed only after
  // the surface.
  if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

// Records the position and size only in the plain windowed state. A maximized, minimized or
// fullscreen geometry would overwrite the one to go back to.
void Window::RememberPlacement() {
  if (fullscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
  SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
}

void Window::SavePlacement() const {
  if (placementFile_.empty()) return;
  ConfigFile f(placementFile_);
  f.Load();  // keeps whatever else a later version wrote there
  f.SetInt("x", windowedX_);
  f.SetInt("y", windowedY_);
  f.SetInt("width", windowedW_);
  f.SetInt("height", windowedH_);
  f.SetInt("fullscreen", fullscreen_ ? 1 : 0);
  f.Save();
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

// Brings the cached size and the input system's copy of it up to date together. The minimum of 1
// keeps later divisions and aspect ratios away from zero.
void Window::UpdateDrawableSize() {
  SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  drawableW_ = std::max(drawableW_, 1);
  drawableH_ = std::max(drawableH_, 1);
  input_.SetScreenSize(drawableW_, drawableH_);
  input_.SetFullscreen(fullscreen_);
}

// The geometry is recorded before the switch, since RememberPlacement does nothing once
// fullscreen_ is true. The flag follows SDL's answer, so a refused switch leaves it unchanged.
void Window::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  if (on) RememberPlacement();
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
  if (!fullscreen_) {
    // With no window manager to restore it, the window stays at the desktop's size, or shrinks
    // back with no event to say so: give it its size and place back ourselves.
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  UpdateDrawableSize();
}

// Maps SDL's arbitrary finger ids to small touch indices, taking the lowest free one. With fingers
// on 0 and 1, lifting the first frees 0, and the next finger down gets 0 while the other keeps 1.
// Without `create`, an unknown finger gives -1.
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
  // Mouse events come in window units, which differ from pixels on high-DPI displays. For a 1280 ×
  // 720 window with a 2560 × 1440 drawable both factors are 2, so a mouse at (100, 50) becomes
  // (200, 1340), counted from the bottom.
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
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          UpdateDrawableSize();
          RememberPlacement();
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
          RememberPlacement();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          in.FeedFocusLost();  // keys let go while another window has the focus must not stay held
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key is fed as one press and one release.
        if (e.key.repeat) break;
        bool down = e.type == SDL_KEYDOWN;
        if (down && (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                     (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          // The press that toggles fullscreen is not fed to the game.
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
        // The position goes in before the button, so the press lands where the click happened even
        // if no motion event came first.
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
        // Finger coordinates are fractions of the window from its top left: y = 0.25 on a 1080
        // pixel high drawable gives 810 from the bottom.
        Vec2 p(e.tfinger.x * static_cast<float>(drawableW_), (1.0f - e.tfinger.y) * static_cast<float>(drawableH_));
        // Only a finger going down may claim an index; motion or release of an unknown finger is
        // ignored.
        int idx = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (idx < 0) break;
        TouchPhase ph = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                        : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                 : TouchPhase::Moved;
        in.FeedTouch(idx, p, ph);
        // Frees the index for the next finger, after the Ended phase has been fed with it.
        if (e.type == SDL_FINGERUP)
          std::erase_if(fingers_, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index, while in the removal event it is an instance id, which
        // is why removal compares through the joystick. SDL also sends this event for controllers
        // already plugged in at start.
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
        // Disconnection is reported only when the last controller has gone.
        if (pads_.empty()) in.FeedGamepadConnected(false);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        GamepadButton gb;
        if (PadButtonFromSdl(e.cbutton.button, gb)) in.FeedGamepadButton(gb, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        // Scales SDL's 16-bit value so that full deflection, 32767, becomes 1. Triggers run from 0
        // to 1. No dead zone is applied here.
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
  // The size is read again every frame: a fullscreen toggle without a window manager changes it
  // with no resize event, and the game drew at the old size into the new window until the next
  // one. The call reads SDL's own record of the window, no round trip to the server.
  int dw = 1, dh = 1;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // Compared after the same clamp to 1 that the stored size went through; otherwise a drawable of
  // size 0 would count as a change every frame.
  if (std::max(dw, 1) != drawableW_ || std::max(dh, 1) != drawableH_) UpdateDrawableSize();
  return !quit_;
}

// Each deadline is one period after the previous one, not after the moment of waking, so small
// oversleeps do not add up.
void Window::Present(int targetFrameRate) {
  SDL_GL_SwapWindow(window_);
  if (targetFrameRate <= 0) return;
  // Hold the game's frame rate even where vsync is refused or runs faster.
  uint64_t freq = SDL_GetPerformanceFrequency();
  // Counter ticks per frame: at 1,000,000,000 ticks a second and 60 frames this is 16,666,666.
  uint64_t period = freq / static_cast<uint64_t>(targetFrameRate);
  uint64_t deadline = lastPresent_ + period;
  uint64_t now = SDL_GetPerformanceCounter();
  if (now < deadline) {
    uint64_t waitMs = (deadline - now) * 1000 / freq;
    // Sleeps a millisecond short, because SDL_Delay may overrun, and spins for the rest. With 10.4
    // ms left, waitMs is 10, the sleep asks for 9 and the loop covers the remainder.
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
