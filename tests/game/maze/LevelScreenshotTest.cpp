// Offscreen pictures of the game screen mid-level and of the level select (kept in
// test-output for a person to look at), checked for their main regions.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "LevelWorld.h"
#include "support/PngImage.h"
#include "support/ShippedUi.h"

namespace {

using level_test::Json;
using level_test::kDt;
using level_test::LevelWorld;
using testing_support::PngImage;
using testing_support::Rgba;

constexpr int kW = 720, kH = 1280;

class LevelScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  }
  void TearDown() override { SDL_Quit(); }

  std::unique_ptr<PngImage> Shoot(LevelWorld& w, const std::string& name) {
    return testing_support::Shoot(w.app, name, kW, kH);
  }
  // The element's box in picture pixels (y up).
  static std::array<int, 4> Box(LevelWorld& w, const std::string& name) {
    engine::Vec2 a = w.PixelsOf(name, {0, 0}), b = w.PixelsOf(name, {1, 1});
    return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
            static_cast<int>(b.y)};
  }
  static int Count(const PngImage& png, std::array<int, 4> r, bool (*pred)(Rgba)) {
    return png.Count(std::max(0, r[0]), std::max(0, r[1]), std::min(kW, r[2]), std::min(kH, r[3]),
                     pred);
  }
  static int Area(std::array<int, 4> r) { return (r[2] - r[0]) * (r[3] - r[1]); }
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
  w.server.Answer("/account/withdraw/playList", 6000,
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
  auto png = Shoot(w, "level_mid_level.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), kW);
  EXPECT_EQ(png->Height(), kH);
  // The board fills the middle with its painted colour.
  const std::array<int, 4> middle{kW / 6, kH * 3 / 10, kW * 5 / 6, kH * 7 / 10};
  EXPECT_GT(Count(*png, middle, Saturated), Area(middle) / 20);
  EXPECT_GT(Count(*png, Box(w, "levelText"), Dark), 300);
  EXPECT_GT(Count(*png, Box(w, "userAccountText"), Saturated), 150);
  auto skip = Box(w, "skipBtn");
  EXPECT_GT(Count(*png, skip, Orange), Area(skip) / 3);
  EXPECT_GT(Count(*png, Box(w, "skipBtn/label"), White), 300);
  for (const char* icon : {"homeBtn", "restartBtn", "mainGameUi/piggyBankBtn", "mainGameUi/taskBtn",
                           "mainGameUi/dailyBtn"})
    EXPECT_GT(Count(*png, Box(w, icon), Saturated), Area(Box(w, icon)) / 3) << icon;
  EXPECT_GT(Count(*png, Box(w, "noticeObj"), White), 200);
}

TEST_F(LevelScreenshot, LevelSelect) {
  LevelWorld w(kW, kH);
  w.record->hasFristShowAdFree = true;
  w.record->isTodayCheck = true;
  w.record->userAmount = 3.2f;
  w.levels->curLevel = w.record->curLevel = 8;
  w.game->InitGameUI(true);
  w.app.StepSeconds(0.5f, kDt);
  auto png = Shoot(w, "level_select.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, Box(w, "levelSelectUI/title"), Dark), 300);
  auto current = Box(w, "levelCell_8/levelSelctBtn");
  EXPECT_GT(Count(*png, current, Orange), Area(current) / 2);
  auto locked = Box(w, "levelCell_9/levelSelctBtn");
  EXPECT_GT(Count(*png, locked, Grey), Area(locked) / 2);
  EXPECT_GT(Count(*png, Box(w, "levelCell_9/levelNumText"), [](Rgba c) { return c.Luma() < 170; }),
            100);
  auto done = Box(w, "levelCell_7/levelSelctBtn");
  EXPECT_GT(Count(*png, done, Green), Area(done) / 2);
  EXPECT_GT(Count(*png, Box(w, "userAmount_Text"), Saturated), 150);
}

}  // namespace
