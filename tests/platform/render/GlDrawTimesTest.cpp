// The draw-time table of the benchmarks: every draw of the frames drawn while it is on, booked
// to its kind and entity, and nothing once it is off.
#include "GlDriver.h"
#include "RenderFixture.h"

#include "platform/core/Entity.h"

namespace gw::testing {
namespace {

using GlDrawTimesTest = RenderTest;

TEST_F(GlDrawTimesTest, EveryDrawIsBookedToItsKindAndEntityWhileOn) {
  Camera* cam = MakeCamera("Cam", {0, 2, -6});
  cam->transform().LookAt({0, 0.5f, 0});
  MakeBox("Crate", {0, 0.5f, 0});
  Entity* stack = world.CreateEntity("Stack");
  MeshRenderer* glass = MakeBox("Glass", {0, 1.5f, -2}, Vec3(1), "Unlit/Transparent|#ffffff80");
  glass->transform().SetParent(&stack->transform());
  WindowOptions o;
  o.offscreen = true;
  o.vsync = false;
  ASSERT_TRUE(render().OpenWindow(o));
  KeepGlDriverLoaded();

  DrawTimes times;
  render().TimeDraws(&times);
  for (int i = 0; i < 3; ++i) world.Step();
  render().TimeDraws(nullptr);
  world.Step();  // not booked

  EXPECT_EQ(times.frames, 3);
  for (const char* label : {"clear", "opaque Crate", "sky", "transparent Stack/Glass"}) {
    ASSERT_TRUE(times.rows.count(label)) << label;
    const DrawTimes::Row& r = times.rows.at(label);
    EXPECT_EQ(r.draws, 3) << label;
    EXPECT_GE(r.submitMs, 0) << label;
    EXPECT_GE(r.drawMs, 0) << label;
  }
  EXPECT_EQ(times.rows.size(), 4u);
}

}  // namespace
}  // namespace gw::testing
