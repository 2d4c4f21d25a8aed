#pragma once
// The drawing side of the render system (internal to platform/render). The render system decides
// what is visible and runs the before-draw callbacks; a backend only draws what it is given into
// a window that the render system owns (events and presenting are the window's).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderSystem.h"

namespace gw {

class Camera;
class DrawList;
class UiDrawList;
class Window;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // One frame: BeginFrame, then per camera in draw order DrawCamera with the draw list of what it
  // sees, then DrawOverlay with the UI's, then EndFrame.
  virtual void BeginFrame(RenderSystem& rs) = 0;
  virtual void DrawCamera(RenderSystem& rs, const Camera& camera, const DrawList& list) = 0;
  virtual void DrawOverlay(UiDrawList& ui) = 0;
  virtual void EndFrame(RenderSystem& rs, FrameStats& stats) = 0;

  // Blocks until everything submitted is drawn.
  virtual void Finish() = 0;
  // The back buffer as RGBA rows from the top.
  virtual bool ReadBackBuffer(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // While on, the frames drawn count the fragments shaded per pixel (saturating at 255).
  virtual void CountFragments(bool on) = 0;
  // The counts of the last frame, rows from the top; false when the window has no stencil.
  virtual bool ReadFragmentCounts(std::vector<uint8_t>& counts, int& width, int& height) = 0;
  // Times every draw into `times` while it is non-null (see DrawTimes).
  virtual void TimeDraws(DrawTimes* times) = 0;
};

// The OpenGL 3.3 backend drawing into `window` (which must outlive it); null (and an error line)
// when it cannot start.
std::unique_ptr<RenderBackend> MakeGlBackend(Window& window);

}  // namespace gw
