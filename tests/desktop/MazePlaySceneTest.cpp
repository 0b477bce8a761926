/*
 * Drives a desktop maze scene through an engine app with a fixed seed and checks two outcomes. In
 * one test the scene plays by itself until the app is asked to quit, and the level counters are
 * read. In the other the app is stopped partway through a level and drawn offscreen to a PNG,
 * whose pixels are counted by region and colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "desktop/MazePlayScene.h"
#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/sdl/PngImage.h"
#include "engine/sdl/SdlRenderer.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "support/TempDir.h"

namespace {

using sdl_test::PngImage;
using sdl_test::Rgba;

constexpr int kW = 540, kH = 960;

class MazePlaySceneTest : public ::testing::Test {
 protected:
  // Declared before the app, so the folder outlives the app that was given its path.
  testing_support::TempDir dir;
  engine::App app{{.persistentDir = dir.Path(), .seed = 7, .screenWidth = kW, .screenHeight = kH}};
};

TEST_F(MazePlaySceneTest, AutoplayWinsLevelsThroughTheTouchInputAndQuits) {
  auto& scene = desktop::MazePlayScene::Create(app, 3);
  ASSERT_TRUE(app.StepUntil([&] { return app.QuitRequested(); }, 60 * 120));
  EXPECT_EQ(scene.LevelsWon(), 3);
  // Play starts at level 1, so three wins leave the current level at 4.
  EXPECT_EQ(gameRoot::inst->levelManager->curLevel, 4);
}

TEST_F(MazePlaySceneTest, TheBoardIsDrawnWithItsPaintTheBallAndChineseText) {
  desktop::MazePlayScene::Create(app, 1);
  // Mid-level: the first swipes have painted part of the board.
  ASSERT_TRUE(app.StepUntil(
      [&] {
        // The manager can still be null in early frames. The size test holds from 12 floors down:
        // 12 + 3 is 15, while 13 + 3 is 16 and fails.
        auto* maze = MazeGameManager::inst;
        return maze && !maze->isFinishGame && maze->floors.size() + 3 < 16;
      },
      60 * 30));
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(kW, kH, &error);
  ASSERT_TRUE(renderer) << error;
  renderer->Render(app);
  const std::string path = sdl_test::OutputPath("maze_play.png");
  ASSERT_TRUE(renderer->SavePng(path, &error)) << error;

  PngImage png(path);
  ASSERT_TRUE(png.Loaded());
  ASSERT_EQ(png.Width(), kW);
  ASSERT_EQ(png.Height(), kH);
  // The spread between the strongest and weakest channel: white or grey gives about 0, so neither
  // counts as paint.
  auto saturated = [](Rgba p) {
    int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    return hi - lo > 90;
  };
  // The title at the top, in dark strokes.
  EXPECT_GT(png.Count(0, kH * 86 / 100, kW, kH * 96 / 100, [](Rgba p) { return p.Luma() < 100; }),
            500);
  // The board in the middle: painted tiles and the white ball.
  EXPECT_GT(png.Count(0, kH * 25 / 100, kW, kH * 75 / 100, saturated), 500);
  EXPECT_GT(png.Count(0, kH * 25 / 100, kW, kH * 75 / 100,
                      [](Rgba p) { return p.r > 245 && p.g > 245 && p.b > 245; }),
            20);
}

}  // namespace
