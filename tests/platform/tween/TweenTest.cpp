#include <gtest/gtest.h>

#include "platform/core/Entity.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenSystem.h"
#include "support/World.h"

namespace gw::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Ease, EveryCurveRunsFromZeroToOne) {
  for (int i = 0; i < 13; ++i) {
    Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(EnumNames<Ease>::names[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
  EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
  EXPECT_LT(Evaluate(Ease::InQuad, 0.5f), 0.5f);
  EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);  // backs up before it goes
}

TEST(Tween, PingPongMovesOneAxisBackAndForthUntilCancelled) {
  World world;
  Entity* cam = world.CreateEntity("Camera");
  cam->transform().SetPosition({3, 7, -10});
  Tween::MoveZ(*cam, 50, 10).SetLoops(-1, LoopType::PingPong);
  world.Step();  // made between frames: moves from the next frame on
  EXPECT_NEAR(cam->transform().position().z, -9.9f, 1e-4f);
  world.RunSeconds(5);
  EXPECT_NEAR(cam->transform().position().z, 20.0f, 0.2f);  // half way there
  world.RunSeconds(5);
  EXPECT_NEAR(cam->transform().position().z, 50.0f, 0.2f);
  world.RunSeconds(5);
  EXPECT_NEAR(cam->transform().position().z, 20.0f, 0.2f);  // on the way back
  world.RunSeconds(5);
  EXPECT_NEAR(cam->transform().position().z, -10.0f, 0.2f);
  world.RunSeconds(2.5);
  EXPECT_NEAR(cam->transform().position().z, 5.0f, 0.2f);  // and out again
  // The other axes never move.
  EXPECT_FLOAT_EQ(cam->transform().position().x, 3.0f);
  EXPECT_FLOAT_EQ(cam->transform().position().y, 7.0f);

  EXPECT_TRUE(Tween::IsTweening(*cam));
  EXPECT_EQ(Tween::Cancel(*cam), 1);
  EXPECT_FALSE(Tween::IsTweening(*cam));
  float z = cam->transform().position().z;
  world.RunSeconds(3);
  EXPECT_FLOAT_EQ(cam->transform().position().z, z);  // stays where it was stopped
}

TEST(Tween, FiniteLoopsEndOnTheLastCycleAndCallBack) {
  World world;
  Entity* e = world.CreateEntity("Marker");
  int completions = 0;
  Tween::Scale(*e, {10, 4, 10}, 1).SetLoops(2, LoopType::Restart).OnComplete([&] { ++completions; });
  world.Step();
  world.RunSeconds(1.5);
  EXPECT_NEAR(e->transform().localScale().x, 5.5f, 0.2f);  // second cycle restarted from 1
  world.RunSeconds(1);
  EXPECT_EQ(e->transform().localScale(), Vec3(10, 4, 10));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(Tween::IsTweening(*e));

  // Ping-pong with an even count ends back where it started.
  Tween::LocalMoveY(*e, 2, 0.5f).SetLoops(2, LoopType::PingPong);
  world.RunSeconds(2);
  EXPECT_FLOAT_EQ(e->transform().localPosition().y, 0.0f);
}

TEST(Tween, DelayAndUnscaledTime) {
  World world;
  Entity* a = world.CreateEntity("A");
  Entity* b = world.CreateEntity("B");
  Tween::MoveX(*a, 1, 1).SetDelay(1);
  Tween::MoveX(*b, 1, 1).SetUnscaled();
  world.RunSeconds(0.9);
  EXPECT_FLOAT_EQ(a->transform().position().x, 0.0f);  // still waiting
  EXPECT_NEAR(b->transform().position().x, 0.9f, 1e-4f);
  // The start value is read when the tween begins, after the delay.
  a->transform().SetPosition({-1, 0, 0});
  world.RunSeconds(0.6);
  EXPECT_NEAR(a->transform().position().x, 0.0f, 0.05f);

  // Paused game: a scaled tween stands still, an unscaled one runs.
  Tween::MoveY(*a, 1, 1);
  Tween::MoveY(*b, 1, 1).SetUnscaled();
  Time::SetTimeScale(0);
  world.Step();
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(a->transform().position().y, 0.0f);
  EXPECT_NEAR(b->transform().position().y, 1.0f, 1e-6f);
}

TEST(Tween, ColourAndValueGoThroughTheCallersAccessors) {
  World world;
  Entity* e = world.CreateEntity("Lamp");
  Color colour{1, 1, 1, 1};
  float value = -1;
  Tween::Color(*e, [&] { return colour; }, [&](Color c) { colour = c; }, Color{1, 0, 0, 1}, 1)
      .SetEase(Ease::InOutSine);
  Tween::Value(*e, 10, 20, 1, [&](float v) { value = v; });
  EXPECT_EQ(Tween::Count(*e), 2);
  world.Step();
  world.RunSeconds(0.5);
  EXPECT_NEAR(colour.g, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(colour.r, 1.0f);
  EXPECT_NEAR(value, 15.0f, 0.2f);
  world.RunSeconds(1);
  EXPECT_EQ(colour, (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(value, 20.0f);
}

TEST(Tween, HandlesAndEntitiesThatGoAway) {
  World world;
  Entity* e = world.CreateEntity("E");
  Entity* other = world.CreateEntity("Other");
  TweenHandle h = Tween::MoveX(*e, 5, 1);
  Tween::MoveX(*other, 5, 1);
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  h.SetEase(Ease::OutBack).SetLoops(-1);  // no effect on an ended tween
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(e->transform().position().x, 0.0f);
  EXPECT_NEAR(other->transform().position().x, 5.0f, 1e-5f);

  // A destroyed entity takes its tweens with it; a completion callback may start a new tween.
  Entity* gone = world.CreateEntity("Gone");
  Tween::MoveX(*gone, 5, 10).SetLoops(-1);
  int chained = 0;
  Tween::MoveX(*other, 0, kFrame * 3).OnComplete([&] {
    ++chained;
    Tween::MoveY(*other, 1, 1);
  });
  world.scene().Destroy(gone);
  world.RunSeconds(0.5);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(world.engine().GetSystem<TweenSystem>().activeCount(), 1);
}

}  // namespace
}  // namespace gw::testing
