#pragma once
// A view into the world. Screen points are pixels with the origin at the bottom left of the
// screen; viewport points run 0..1 over the camera's rectangle with the same origin; the z of
// both is the depth in metres in front of the camera (negative behind it).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/geometry/Frustum.h"
#include "platform/geometry/Ray.h"

namespace gw {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClearFlags> {
  static constexpr std::array<const char*, 4> names{"Skybox", "SolidColor", "Depth", "Nothing"};
};

class Camera final : public Component {
  GW_COMPONENT(Camera, Component)

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0.0f;                 // cameras draw in increasing depth
  Vec4 rect{0, 0, 1, 1};              // x, y, width, height of the screen, 0..1
  uint32_t cullingMask = 0xffffffffu; // layers drawn and tested for visibility
  bool orthographic = false;
  float orthographicSize = 5.0f;      // half the view height, metres

  bool DrawsLayer(int layer) const { return (cullingMask & (1u << static_cast<uint32_t>(layer))) != 0; }

  // Size of the camera's rectangle on the current screen, pixels.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Mat4 worldToCameraMatrix() const;  // OpenGL eye space: looks down -z
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
  Frustum frustum() const { return Frustum::FromMatrix(viewProjectionMatrix()); }

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;  // z: depth in front of the camera
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // The ray from the camera through a screen point, starting on the near plane.
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3(screen, 0)); }
  Ray ViewportPointToRay(Vec3 viewport) const;

  // The first enabled camera on an active entity tagged "MainCamera", or null.
  static Camera* main();
  // The camera that is drawing right now (inside OnWillRenderObject), else null.
  static Camera* current();
  // Every enabled camera on an active entity, in draw order.
  static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<Camera>& t);

 private:
  friend class RenderSystem;
  int32_t slot_ = -1;
};

}  // namespace gw
