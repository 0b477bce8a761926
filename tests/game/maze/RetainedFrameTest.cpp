// The renderer draws only what changed since the frame before, over the picture it kept. Played
// through levels, slides, the camera fit and the red packet, the kept picture is at every step
// the one a fresh renderer draws whole.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LevelWorld.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

using level_test::kDt;
using level_test::LevelWorld;

constexpr int kW = 540, kH = 960;

TEST(RetainedFrame, EveryFrameDrawnInPartsEqualsTheWholeFrame) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    LevelWorld w(kW, kH);
    std::string error;
    auto kept = engine::sdl::SdlRenderer::Offscreen(kW, kH, &error);
    ASSERT_TRUE(kept) << error;
    auto whole = engine::sdl::SdlRenderer::Offscreen(kW, kH, &error);
    ASSERT_TRUE(whole) << error;
    w.record->isNewUser = true;
    w.game->InitGameUI(true);
    int compared = 0, partial = 0;
    auto frame = [&](const char* when) {
      kept->Render(w.app);
      if (kept->LastRedrawnPixels() < kW * kH) ++partial;
      whole->DrawWholeNextFrame();
      whole->Render(w.app);
      const std::vector<uint32_t> a = kept->Pixels(), b = whole->Pixels();
      ASSERT_EQ(a.size(), b.size());
      ASSERT_FALSE(a.empty());
      int differing = 0;
      for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i] ? 1 : 0;
      if (differing > 0) {
        // Both pictures are kept for a person to compare.
        std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
        kept->SavePng(std::string(RP_TEST_OUTPUT_DIR) + "/retained_in_parts.png");
        whole->SavePng(std::string(RP_TEST_OUTPUT_DIR) + "/retained_whole.png");
      }
      ASSERT_EQ(differing, 0) << when << ", frame " << w.app.FrameCount();
      ++compared;
    };
    // The first board slides in and the camera fits it; then two levels are played, each won
    // board opening the red packet, whose closing brings the next board.
    for (int level = 0; level < 2; ++level) {
      for (int i = 0; i < 120; ++i) {
        w.app.Step(kDt);
        if (i % 3 == 0) frame("slide and camera fit");
      }
      ASSERT_TRUE(w.app.StepUntil([&] { return !w.maze->isFinishGame; }, 600, kDt));
      auto moves = MazeSolver::Solve(w.maze->curData);
      ASSERT_TRUE(moves);
      for (Dir d : *moves) {
        w.Swipe(d);
        for (int i = 0; i < 40 && w.maze->isMove; ++i) {
          w.app.Step(kDt);
          frame("rolling");
        }
      }
      for (int i = 0; i < 30; ++i) {
        w.app.Step(kDt);
        frame("the packet opening");
      }
      w.ClosePacket();
      w.game->LevelStart();
    }
    EXPECT_GT(compared, 100);
    // Most frames were drawn in parts, or the check says little.
    EXPECT_GT(partial * 2, compared);
  }
  SDL_Quit();
}

}  // namespace
