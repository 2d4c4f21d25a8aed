#include "RenderFixture.h"

namespace gw::testing {
namespace {

using CameraTest = RenderTest;

TEST_F(CameraTest, ProjectsWithScreenOriginBottomLeftAndDepthInMetres) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0});
  // Straight ahead lands in the centre; right and up in the world are right and up on screen.
  ExpectVec3Near(cam->WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10});
  ExpectVec3Near(cam->WorldToScreenPoint({0, 0, 10}), {640, 360, 10});
  EXPECT_GT(cam->WorldToViewportPoint({1, 0, 10}).x, 0.5f);
  EXPECT_GT(cam->WorldToViewportPoint({0, 1, 10}).y, 0.5f);
  // The top edge of the view at 10 m is 10 × tan(30°) up (field of view 60, vertical).
  EXPECT_NEAR(cam->WorldToViewportPoint({0, 10 * std::tan(30 * math::kDeg2Rad), 10}).y, 1.0f, 1e-4f);
  EXPECT_LT(cam->WorldToViewportPoint({0, 0, -5}).z, 0.0f);
  // A point in the camera's own plane stays finite.
  Vec3 side = cam->WorldToViewportPoint({3, 0, 0});
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST_F(CameraTest, TurnedCameraSeesAlongItsForward) {
  Camera* cam = MakeCamera("Cam", {10, 2, 0}, {0, 90, 0});  // yaw 90: looking along +x
  ExpectVec3Near(cam->WorldToViewportPoint({20, 2, 0}), {0.5f, 0.5f, 10});
  // Looking along +x, the world's -z is on the right.
  EXPECT_GT(cam->WorldToViewportPoint({20, 2, -1}).x, 0.5f);
}

TEST_F(CameraTest, ViewportAndScreenRoundTrip) {
  struct Case {
    Vec3 pos, euler;
    bool ortho;
  } cases[] = {{{0, 0, 0}, {0, 0, 0}, false}, {{5, 3, -2}, {20, 135, 5}, false}, {{1, 8, 1}, {90, 0, 0}, true}};
  for (const auto& c : cases) {
    Camera* cam = MakeCamera("Cam", c.pos, c.euler);
    cam->orthographic = c.ortho;
    for (Vec3 v : {Vec3(0.5f, 0.5f, 4), Vec3(0.1f, 0.9f, 25), Vec3(1, 0, 0.5f)}) {
      ExpectVec3Near(cam->WorldToViewportPoint(cam->ViewportToWorldPoint(v)), v);
      Vec3 s = cam->ViewportToScreenPoint(v);
      ExpectVec3Near(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, 1e-2f);
    }
    cam->entity().SetActive(false);
  }
}

TEST_F(CameraTest, ScreenPointRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  Camera* cam = MakeCamera("Cam", {0, 1, -5}, {10, 30, 0});
  Ray centre = cam->ScreenPointToRay(Vec2(640, 360));
  ExpectVec3Near(centre.direction, cam->transform().forward());
  ExpectVec3Near(centre.origin, cam->transform().position() + cam->transform().forward() * cam->nearClipPlane);
  Ray corner = cam->ScreenPointToRay(Vec3(100, 600, 0));
  EXPECT_NEAR(glm::length(corner.direction), 1.0f, 1e-5f);
  Vec3 back = cam->WorldToScreenPoint(corner.GetPoint(40));
  EXPECT_NEAR(back.x, 100, 0.05f);
  EXPECT_NEAR(back.y, 600, 0.05f);
}

TEST_F(CameraTest, RectLimitsThePixelSize) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0});
  cam->rect = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(cam->pixelWidth(), 640);
  EXPECT_EQ(cam->pixelHeight(), 720);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 960, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = MakeCamera("Other", {0, 0, 0}, Vec3(0), false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* a = MakeCamera("A", {0, 0, 0});
  Camera* b = MakeCamera("B", {0, 0, 0});
  EXPECT_EQ(Camera::main(), a);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  b->entity().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  a->SetEnabled(true);
  EXPECT_EQ(Camera::main(), a);
  EXPECT_EQ(Camera::allCameras().size(), 2u);  // other and a
  (void)other;
}

}  // namespace
}  // namespace gw::testing
