// Offscreen pictures of the game screen mid-level and of the level select (kept in
// test-output for a person to look at), checked for their main regions.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "LevelWorld.h"
#include "support/ScreenshotTest.h"

namespace {

using level_test::Json;
using level_test::kDt;
using level_test::LevelWorld;
using testing_support::PngImage;
using testing_support::Rgba;

constexpr int kW = 720, kH = 1280;

class LevelScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Dark(Rgba c) { return c.Luma() < 110; }
  static bool White(Rgba c) { return c.Luma() > 235; }
  static bool Orange(Rgba c) { return c.r > 200 && c.g > 60 && c.g < 180 && c.b < 110; }
  static bool Grey(Rgba c) {
    return c.r > 190 && c.r < 245 && std::abs(c.r - c.b) < 30 && std::abs(c.r - c.g) < 20;
  }
  static bool Green(Rgba c) { return c.g > 150 && c.r < 150 && c.b < 170; }
  static bool Saturated(Rgba c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 90;
  }
};

TEST_F(LevelScreenshot, MidLevel) {
  LevelWorld w(kW, kH);
  w.server->Answer("/account/withdraw/playList", 6000,
                   Json::array({{{"userName", "微**"}, {"cashAmount", 0.3}}}));
  w.record->isNewUser = true;
  w.record->hasFristShowAdFree = true;
  w.record->userAmount = 0.86f;
  w.levels->curLevel = w.record->curLevel = 12;
  w.game->InitGameUI(true);
  w.app.StepSeconds(1.9f, kDt);
  // A few moves in: part of the board is painted.
  const auto moves = MazeSolver::Solve(w.maze->curData);
  ASSERT_TRUE(moves && moves->size() > 3);
  for (size_t i = 0; i + 2 < moves->size() && i < 4; ++i) {
    w.Swipe((*moves)[i]);
    ASSERT_TRUE(w.app.StepUntil([&] { return !w.maze->isMove; }, 600, kDt));
  }
  ASSERT_TRUE(w.StepUntil([&] { return w.game->noticeShown; }));
  w.app.StepSeconds(1.2f, kDt);  // the notice is under way across its strip
  auto png = w.Shoot("level_mid_level.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), kW);
  EXPECT_EQ(png->Height(), kH);
  // The board fills the middle with its painted colour.
  const Box middle{kW / 6, kH * 3 / 10, kW * 5 / 6, kH * 7 / 10};
  EXPECT_GT(Count(*png, middle, Saturated), Area(middle) / 20);
  EXPECT_GT(Count(*png, w.Box("levelText"), Dark), 300);
  EXPECT_GT(Count(*png, w.Box("userAccountText"), Saturated), 150);
  auto skip = w.Box("skipBtn");
  EXPECT_GT(Count(*png, skip, Orange), Area(skip) / 3);
  EXPECT_GT(Count(*png, w.Box("skipBtn/label"), White), 300);
  for (const char* icon : {"homeBtn", "restartBtn", "mainGameUi/piggyBankBtn", "mainGameUi/taskBtn",
                           "mainGameUi/dailyBtn"})
    EXPECT_GT(Count(*png, w.Box(icon), Saturated), Area(w.Box(icon)) / 3) << icon;
  EXPECT_GT(Count(*png, w.Box("noticeObj"), White), 200);
}

// The game screen at the other shapes a phone may have.
TEST_F(LevelScreenshot, MidLevelAtEveryShape) {
  for (auto [name, w_, h_] : {std::tuple{"9x19.5", 720, 1560}, std::tuple{"3x4", 960, 1280},
                              std::tuple{"9x16_540", 540, 960}}) {
    LevelWorld w(w_, h_);
    // The interface's reference size for the shape, as the start-up sets it.
    w.main->init();
    w.record->isNewUser = true;
    w.record->hasFristShowAdFree = true;
    w.levels->curLevel = w.record->curLevel = 12;
    w.game->InitGameUI(true);
    w.app.StepSeconds(1.9f, kDt);
    auto png = w.Shoot(std::string("level_mid_level_") + name + ".png");
    ASSERT_TRUE(png);
    // Stretched nine-sliced buttons show no seam: along rows near their top and bottom edges
    // (clear of labels and icons) no column stands out from both of its neighbours.
    for (const char* button : {"skipBtn", "mainGameUi/withdrawTag"}) {
      const Box b = w.Box(button);
      const int width = b[2] - b[0], height = b[3] - b[1];
      for (int y : {b[1] + height / 5, b[3] - height / 5}) {
        int seams = 0;
        for (int x = b[0] + width / 5; x < b[2] - width / 5; ++x) {
          const int l = png->At(x - 1, y).Luma(), c = png->At(x, y).Luma(),
                    r = png->At(x + 1, y).Luma();
          if (std::abs(c - l) > 24 && std::abs(c - r) > 24 && (c - l > 0) == (c - r > 0)) ++seams;
        }
        EXPECT_EQ(seams, 0) << button << " at " << name << ", row " << y;
      }
    }
    // On the wide screen the board reaches the buttons: the hint sits under the top bar.
    const bool wide = std::string(name) == "3x4";
    EXPECT_EQ(w.CanvasRect("hint") == w.CanvasRect("hintWidePlace"), wide) << name;
  }
}

// The won board's confetti a quarter of a second in, spread over the opening packet.
TEST_F(LevelScreenshot, WonLevel) {
  LevelWorld w(kW, kH);
  w.record->isNewUser = true;
  w.game->InitGameUI(true);
  w.PlayCurrentLevel();
  w.app.StepSeconds(0.25f, kDt);
  auto png = w.Shoot("level_won.png");
  ASSERT_TRUE(png);
  // Confetti of several colours across the upper middle of the screen.
  const Box upper{0, kH / 3, kW, kH};
  EXPECT_GT(Count(*png, upper, [](Rgba c) { return c.b > 200 && c.r < 120; }), 100);
  EXPECT_GT(Count(*png, upper, [](Rgba c) { return c.g > 170 && c.r < 120 && c.b < 170; }), 100);
}

TEST_F(LevelScreenshot, LevelSelect) {
  LevelWorld w(kW, kH);
  w.record->hasFristShowAdFree = true;
  w.record->isTodayCheck = true;
  w.record->userAmount = 3.2f;
  w.levels->curLevel = w.record->curLevel = 8;
  w.game->InitGameUI(true);
  w.app.StepSeconds(0.5f, kDt);
  auto png = w.Shoot("level_select.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("levelSelectUI/title"), Dark), 300);
  auto current = w.Box("levelCell_8/levelSelctBtn");
  EXPECT_GT(Count(*png, current, Orange), Area(current) / 2);
  auto locked = w.Box("levelCell_9/levelSelctBtn");
  EXPECT_GT(Count(*png, locked, Grey), Area(locked) / 2);
  EXPECT_GT(Count(*png, w.Box("levelCell_9/levelNumText"), [](Rgba c) { return c.Luma() < 170; }),
            100);
  auto done = w.Box("levelCell_7/levelSelctBtn");
  EXPECT_GT(Count(*png, done, Green), Area(done) / 2);
  EXPECT_GT(Count(*png, w.Box("userAmount_Text"), Saturated), 150);
}

}  // namespace
