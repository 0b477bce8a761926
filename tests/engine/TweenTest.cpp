/*
 * Tests animations that move a value toward a target as frames are stepped. The tw functions start
 * a tween on an object or on a getter and setter pair, app.Step advances it, and the returned
 * handle sets easing, completion or an early end. Step lengths are chosen so that the expected
 * values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/App.h"
#include "support/TempDir.h"

namespace {

using engine::App;
namespace tw = engine::tw;

class TweenTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  App app{{.persistentDir = dir.Path()}};
  engine::Object* obj = app.CreateObject("obj");
};

TEST_F(TweenTest, DefaultEasingIsOutQuadAndTheEndValueIsExact) {
  int completed = 0;
  tw::MoveWorld(*obj, {1, 0, 0}, 1.f)->OnComplete([&] { ++completed; });
  app.Step(0.5f);
  EXPECT_NEAR(obj->WorldPosition().x, 0.75f, 1e-5);  // 1 - (1 - 0.5)^2
  // Now at 0.75 s of 1 s, so still running. Quarter steps add up exactly in a float, and the next
  // one ends the tween at exactly 1 s.
  app.Step(0.25f);
  EXPECT_EQ(completed, 0);
  app.Step(0.25f);
  EXPECT_EQ(obj->WorldPosition().x, 1.f);
  EXPECT_EQ(completed, 1);
  app.Step(0.25f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(app.Tweens().Count(), 0u);
}

TEST_F(TweenTest, LinearMovesLocalAndScales) {
  engine::Object* child = obj->CreateChild("child");
  obj->localPosition = {5, 0, 0};
  tw::MoveLocal(*child, {0, 0, -1}, 2.f)->SetEase(engine::Ease::Linear);
  tw::Scale(*child, {3, 3, 3}, 2.f)->SetEase(engine::Ease::Linear);
  app.Step(0.5f);
  // After 0.5 of 2 s a quarter is done: z goes from 0 to -1 * 0.25, and the scale from 1 to 1 + 2
  // * 0.25 = 1.5. The parent's offset of 5 shows only in the world position.
  EXPECT_NEAR(child->localPosition.z, -0.25f, 1e-5);
  EXPECT_NEAR(child->WorldPosition().x, 5.f, 1e-5);
  EXPECT_NEAR(child->localScale.x, 1.5f, 1e-5);
}

TEST_F(TweenTest, FloatThroughGetterAndSetter) {
  float fov = 60;
  tw::Float(
      nullptr, [&] { return fov; }, [&](float v) { fov = v; }, 30, 1.f)
      ->SetEase(engine::Ease::Linear);
  app.Step(0.25f);
  // A quarter of the way from 60 to 30: 60 - 30 * 0.25 = 52.5.
  EXPECT_NEAR(fov, 52.5f, 1e-4);
  // Runs 0.25 s past the end; the value must stop at the target instead of overshooting.
  app.Step(1.f);
  EXPECT_EQ(fov, 30.f);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  int completed = 0;
  auto a = tw::MoveWorldX(*obj, 2.f, 1.f);
  a->OnComplete([&] { ++completed; });
  app.Step(0.5f);
  // Ends the tween where it stands, without calling the completion.
  a->Kill(false);
  float stopped = obj->WorldPosition().x;
  app.Step(1.f);
  EXPECT_EQ(obj->WorldPosition().x, stopped);
  EXPECT_EQ(completed, 0);

  auto b = tw::MoveWorldX(*obj, -3.f, 1.f);
  b->OnComplete([&] { ++completed; });
  // Jumps to the end value and calls the completion at once, with no Step needed.
  b->Kill(true);
  EXPECT_EQ(obj->WorldPosition().x, -3.f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ATweenOfADestroyedObjectStopsWithoutCompleting) {
  int completed = 0;
  tw::MoveWorld(*obj, {1, 1, 1}, 1.f)->OnComplete([&] { ++completed; });
  app.Destroy(obj);
  app.Step(0.1f);
  app.Step(2.f);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(app.Tweens().Count(), 0u);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
  // The second tween starts inside the first one's completion, during the step. It gets no time
  // from that step, so x is still 1 after it and reaches 0 one step later.
  tw::MoveWorldX(*obj, 1.f, 0.5f)->OnComplete([this] { tw::MoveWorldX(*obj, 0.f, 0.5f); });
  app.Step(0.5f);
  EXPECT_EQ(obj->WorldPosition().x, 1.f);
  app.Step(0.5f);
  EXPECT_EQ(obj->WorldPosition().x, 0.f);
}

}  // namespace
