// Opening the level select shows the level in progress: by the scroll formula where that shows
// its cell whole, moved just enough where the formula would leave it partly below the list.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "game/maze/LevelSelectGridAdapter.h"

namespace {

using level_test::LevelWorld;

TEST(LevelSelectScroll, TheCurrentCellIsWhollyInViewAnywhereInTheList) {
  int32_t n = 0;
  {
    LevelWorld probe;
    probe.maze->InitLevels();
    n = static_cast<int32_t>(probe.maze->levelDatas.size());
  }
  ASSERT_GE(n, 1000);
  int mended = 0;
  for (int32_t cur : {1, 5, 6, 11, 37, 150, 260, 280, 281, 400, 640, 997, n - 1, n}) {
    SCOPED_TRACE(cur);
    LevelWorld w;
    w.levels->curLevel = w.record->curLevel = cur;
    w.game->InitGameUI(true);
    w.app.Step(level_test::kDt);
    const engine::ui::Rect cell = w.CanvasRect("levelCell_" + std::to_string(cur));
    const engine::ui::Rect view = w.CanvasRect("detailList");
    EXPECT_GE(cell.y, view.y - 0.01f);
    EXPECT_LE(cell.YMax(), view.YMax() + 0.01f);
    const float formula = LevelSelectUI::ScrollPositionFor(cur, n);
    const float position = w.select->detailList->GetNormalizedPosition();
    if (position != formula) {
      ++mended;
      // Mended only by bringing the cell's bottom to the list's bottom edge.
      EXPECT_LT(position, formula);
      EXPECT_NEAR(cell.y, view.y, 0.5f);
    }
    // The current cell starts its level.
    w.Tap("levelCell_" + std::to_string(cur));
    EXPECT_TRUE(w.Shown("mainGameUi"));
  }
  // The early levels keep the formula exactly; the far end of a long list needs the mend.
  EXPECT_GT(mended, 0);
  EXPECT_LT(mended, 10);
}

}  // namespace
