#include <gtest/gtest.h>

#include <string>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/sdl/PngImage.h"
#include "engine/sdl/SdlRenderer.h"
#include "support/TempDir.h"

// The demo scene is part of the desktop executable, which has no library of its own; its one
// source file is compiled into this test. GCC takes an included source for a header and would
// warn that the routine frames hold closure types.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#include "desktop/DemoScene.cpp"  // NOLINT(bugprone-suspicious-include)
#pragma GCC diagnostic pop

namespace {

using sdl_test::PngImage;
using sdl_test::Rgba;

constexpr int kW = 540, kH = 960;

class DemoSceneTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::App app{{.persistentDir = dir.Path(), .seed = 7, .screenWidth = kW, .screenHeight = kH}};
  desktop::DemoScene& scene = desktop::DemoScene::Create(app);
};

TEST_F(DemoSceneTest, TwoSecondsInTheFrameShowsTitleBoardPaintAndBall) {
  app.StepSeconds(2);
  ASSERT_TRUE(app.MainCamera());
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(kW, kH, &error);
  ASSERT_TRUE(renderer) << error;
  renderer->Render(app);
  std::string path = sdl_test::OutputPath("demo_scene.png");
  ASSERT_TRUE(renderer->SavePng(path, &error)) << error;
  EXPECT_TRUE(renderer->LastError().empty()) << renderer->LastError();

  PngImage png(path);
  ASSERT_TRUE(png.Loaded());
  ASSERT_EQ(png.Width(), kW);
  ASSERT_EQ(png.Height(), kH);
  auto dark = [](Rgba p) { return p.Luma() < 100; };
  auto saturated = [](Rgba p) {
    int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    return hi - lo > 90;
  };
  // Title strokes in the top tenth, the caption near the bottom.
  EXPECT_GT(png.Count(0, kH * 88 / 100, kW, kH * 94 / 100, dark), 500);
  EXPECT_GT(png.Count(0, 0, kW, kH * 8 / 100, [](Rgba p) { return p.Luma() < 180; }), 100);
  // The board in the middle: painted tiles in a saturated colour, the white ball among them.
  EXPECT_GT(scene.PaintedCount(), 1);
  EXPECT_GT(png.Count(0, kH * 25 / 100, kW, kH * 75 / 100, saturated), 2000);
  EXPECT_GT(png.Count(0, kH * 25 / 100, kW, kH * 75 / 100,
                      [](Rgba p) { return p.r > 245 && p.g > 245 && p.b > 245; }),
            20);
}

TEST_F(DemoSceneTest, AutopilotPaintsWholeBoardsAndStartsOver) {
  EXPECT_TRUE(app.StepUntil([&] { return scene.BoardsCompleted() >= 2; }, 60 * 90));
  // The new board starts unpainted apart from the tile under the ball.
  EXPECT_LT(scene.PaintedCount(), scene.FloorCount());
}

TEST_F(DemoSceneTest, ASwipeRollsTheBallUntilAWallStopsIt) {
  app.StepSeconds(0.2f);  // before the autopilot wakes up
  engine::Object* ball = app.Find("runBall");
  ASSERT_TRUE(ball);
  engine::Vec3 start = ball->WorldPosition();
  engine::Input& input = app.GetInput();
  input.FingerDown(0, {100, 100});
  app.Step(1.f / 60);
  input.FingerMove(0, {300, 110});  // to the right
  app.StepSeconds(1);
  input.FingerUp(0, {300, 110});
  app.Step(1.f / 60);
  engine::Vec3 end = ball->WorldPosition();
  // The bottom row is open from the start tile to the right-hand border: four cells.
  EXPECT_NEAR(end.x - start.x, 0.4f, 1e-3f);
  EXPECT_NEAR(end.z, start.z, 1e-4f);
  EXPECT_GE(scene.PaintedCount(), 5);
}

}  // namespace
