#pragma once
// The SDL window with its OpenGL 3.3 core context, its events and the game controllers. Events
// are fed to the input system (keys, mouse, touches, gamepads, the drawable size); whatever
// draws into the window only asks for its context and its size.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
struct _SDL_GameController;

namespace gw {

class InputSystem;

struct WindowOptions {
  std::string title = "Gunwheel";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  // No visible window: SDL's offscreen driver (no X display needed), for tests and screenshots.
  bool offscreen = false;
  // An 8-bit stencil buffer beside the depth buffer (the overdraw view counts in it).
  bool stencil = false;
  // Where the window's top-left corner goes on the desktop; centred when not placed.
  bool placed = false;
  int x = 0;
  int y = 0;
  // The file that keeps the window's size, place and fullscreen between runs (written when the
  // window closes); empty: nothing is kept.
  std::string placementFile;
  // The PNG shown as the window's icon; empty: the game's own, installed or in the build tree.
  std::string iconFile;
};

class Window {
 public:
  // A window with a current OpenGL 3.3 core context; null, with one error line, when SDL or the
  // context cannot be started. `input` receives the events and the drawable size from now on.
  static std::unique_ptr<Window> Open(const WindowOptions& options, InputSystem& input);
  // Fills the size, place and fullscreen of `options` from its placementFile, where the last
  // window left them (each value only when it is there and sane).
  static void Recall(WindowOptions& options);
  // The display a window would open on, as ":0 (DISPLAY)" or "wayland-0 (WAYLAND_DISPLAY)"; empty
  // when neither is set.
  static std::string DisplayName();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the pending events. False once the user asked to quit (window closed). F11 and
  // Alt+Enter toggle fullscreen here.
  bool PumpEvents();
  // Shows the back buffer and waits for the target frame rate (none when <= 0).
  void Present(int targetFrameRate);
  void SetFullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  // Makes the window's GL context current on this thread.
  void MakeCurrent();
  // The size of the back buffer in pixels (at least 1 × 1).
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }

 private:
  explicit Window(InputSystem& input) : input_(input) {}
  bool Init(const WindowOptions& o);
  void UpdateDrawableSize();
  void SetIcon(const std::string& file);
  void RememberPlacement();
  void SavePlacement() const;
  int FingerIndex(int64_t id, bool create);

  InputSystem& input_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool fullscreen_ = false;
  bool quit_ = false;
  bool videoInit_ = false;
  bool padsInit_ = false;
  int drawableW_ = 1, drawableH_ = 1;
  // The last size and place out of fullscreen: what leaving fullscreen goes back to, and what is
  // kept for the next run.
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 1, windowedH_ = 1;
  std::string placementFile_;
  uint64_t lastPresent_ = 0;
  std::vector<_SDL_GameController*> pads_;
  std::vector<std::pair<int64_t, int>> fingers_;  // SDL finger id, our touch index
};

}  // namespace gw
