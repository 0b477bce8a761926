// Every shipped level, played on the real board through the touch input with the swipes shipped
// with it (which the level tools prove), until the game screen is told the level is complete.
#include <gtest/gtest.h>

#include "MazeWorld.h"
#include "game/maze/Dir.h"

namespace {

using maze_test::kDt;
using maze_test::MazeWorld;

TEST(ShippedLevels, EachOneIsWonOnTheBoardWithItsShippedSwipes) {
  MazeWorld w;
  w.maze->InitLevels();
  ASSERT_GE(w.maze->levelDatas.size(), 1000u);
  const int count = static_cast<int>(w.maze->levelDatas.size());
  for (int n = 1; n <= count; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    auto moves = DirsFromLetters(w.maze->levelDatas[static_cast<size_t>(n - 1)].solution);
    ASSERT_TRUE(moves.has_value());
    w.StartLevel(n);
    for (size_t k = 0; k < moves->size(); ++k) {
      ASSERT_EQ(w.root->levelManager->curLevel, n) << "won before swipe " << k + 1;
      w.Swipe((*moves)[k]);
      w.WaitForRest();
    }
    w.app.Step(kDt);
    ASSERT_EQ(w.root->levelManager->curLevel, n + 1) << w.maze->floors.size() << " tiles left";
    ASSERT_TRUE(w.maze->isFinishGame);
  }
}

}  // namespace
