// Fifty levels in one run on the virtual clock: boards come and go, the red packet opens, the
// coupons fly and the packet closes, and once the first level has made what lives for the run
// (the sound sources of the first click), the scene besides the boards is the same size after
// every level.
#include <gtest/gtest.h>

#include "LevelWorld.h"

namespace {

using level_test::kDt;
using level_test::LevelWorld;

size_t BoardObjects(LevelWorld& w) {
  return w.maze->map1->DescendantCount() + w.maze->map2->DescendantCount();
}

// A built board: a block or a tile on every bordered cell but the holes, and the ball.
size_t ObjectsOfTheBoard(const LevelData& level) {
  size_t holes = 0;
  for (int32_t code : level.points) holes += code != 0 && !LevelData::IsFloorCode(code) ? 1 : 0;
  return static_cast<size_t>((level.x + 2) * (level.y + 2)) - holes + 1;
}

TEST(SteadyScene, TheSceneBesidesTheBoardsKeepsItsSizeOverFiftyLevels) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.game->InitGameUI(true);
  size_t steady = 0;
  for (int level = 1; level <= 50; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(w.app.StepUntil([&] { return !w.maze->isFinishGame; }, 600, kDt));
    ASSERT_EQ(w.levels->curLevel, level);
    // Measured each time at the same point: the board ready, before the first swipe.
    // Only the board in play is left of the boards.
    EXPECT_EQ(BoardObjects(w), ObjectsOfTheBoard(w.maze->curData));
    const size_t objects = w.app.Root().DescendantCount() - BoardObjects(w);
    if (level == 2)
      steady = objects;
    else if (level > 2)
      EXPECT_EQ(objects, steady);
    auto moves = DirsFromLetters(w.maze->curData.solution);
    ASSERT_TRUE(moves);
    for (Dir d : *moves) {
      w.Swipe(d);
      ASSERT_TRUE(w.app.StepUntil([&] { return !w.maze->isMove; }, 600, kDt));
    }
    ASSERT_EQ(w.levels->curLevel, level + 1);
    ASSERT_TRUE(w.Registered("packetUI"));
    // The coupons of an accepted packet fly to the balance and the piggy bank, and land.
    w.game->ShowRedPacketEffect();
    w.app.StepSeconds(4, kDt);
    w.ClosePacket();
    w.game->LevelStart();
  }
}

}  // namespace
