// The level select: its cells and their states on the recycling grid, taps on cells, the scroll
// position to the current level, the home-screen buttons.
#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridView.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/maze/LevelSelectBtn.h"
#include "game/maze/LevelSelectGridAdapter.h"

namespace {

using level_test::kDt;
using level_test::LevelWorld;

// A copy of one cell's look, taken by value so it stays readable after the grid hands the cell to
// another level.
struct CellView {
  std::string sprite;
  bool numberShown;
  std::string number;
};

// Finds the cell by the name levelCell_N, with N counted from 1, so it works only while the grid
// has a cell bound to that level. A missing cell records a failure and gives an empty view,
// because a fatal assertion cannot be used in a function that returns a value.
CellView ViewOf(LevelWorld& w, int level) {
  engine::Object* cell = w.Element("levelCell_" + std::to_string(level));
  EXPECT_TRUE(cell) << level;
  if (!cell) return {};
  auto* btn = cell->FindChild("levelSelctBtn")->GetComponent<LevelSelectBtn>();
  // The number is read even when its object is hidden, so a check of the text alone does not show
  // that the player sees it.
  return {btn->btnImg->SpriteName(), btn->levelNumText->GetObject().ActiveSelf(),
          btn->levelNumText->text};
}

// Opens the level select for a returning player at level cur.
void OpenAt(LevelWorld& w, int32_t cur) {
  // The manager and the record must agree on the level before InitGameUI draws the cells and
  // scrolls to it.
  w.levels->curLevel = w.record->curLevel = cur;
  w.game->InitGameUI(true);
  w.app.Step(kDt);
}

TEST(LevelSelect, FirstLevelInProgressAndTheRestLocked) {
  LevelWorld w;
  OpenAt(w, 1);
  EXPECT_TRUE(w.Shown("levelSelectUI"));
  // Position 1 is the top of the list and 0 its end.
  EXPECT_FLOAT_EQ(w.select->detailList->GetNormalizedPosition(), 1);
  const auto& shown = w.select->detailList->grid->ShownCells();
  // Without this guard the loop below would pass on an empty grid.
  ASSERT_GT(shown.size(), 20u);
  for (const auto& [index, cell] : shown) {
    SCOPED_TRACE(index);
    const CellView v = ViewOf(w, index + 1);
    // Grid indices count from 0 and levels from 1, so index 0 is level 1. Only locked cells show
    // their number.
    if (index == 0) {
      EXPECT_EQ(v.sprite, "cell_current");
      EXPECT_FALSE(v.numberShown);
    } else {
      EXPECT_EQ(v.sprite, "cell_locked");
      EXPECT_TRUE(v.numberShown);
      EXPECT_EQ(v.number, std::to_string(index + 1));
    }
  }
  EXPECT_FALSE(w.tips->visible);
}

TEST(LevelSelect, PastTheLastLevelEveryCellIsFinishedAndNoneStartsALevel) {
  LevelWorld w;
  // Loads the levels before the screen opens, since the list's length is needed to choose the
  // level one past its end.
  w.maze->InitLevels();
  const int32_t last = static_cast<int32_t>(w.maze->levelDatas.size());
  OpenAt(w, last + 1);
  EXPECT_TRUE(w.tips->visible);
  EXPECT_EQ(w.tips->contentText, "开发中,敬请期待!");
  const auto& shown = w.select->detailList->grid->ShownCells();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.rbegin()->first, last - 1);  // scrolled to the end
  for (const auto& [index, cell] : shown) {
    const CellView v = ViewOf(w, index + 1);
    EXPECT_EQ(v.sprite, "cell_done") << index;
    EXPECT_FALSE(v.numberShown) << index;
  }
  // The first tip is closed before the tap, so the text checked next is the one the tap brought
  // up.
  w.tips->OnClickComfirm();
  w.app.Step(kDt);
  w.Tap("levelCell_" + std::to_string(last));
  EXPECT_EQ(w.tips->contentText, "关卡已完成");
  EXPECT_TRUE(w.Shown("levelSelectUI"));
  // No level has started, so the board still counts as finished and takes no swipes.
  EXPECT_TRUE(w.maze->isFinishGame);
}

TEST(LevelSelect, TappingACellByItsState) {
  struct Case {
    int level;
    const char* tip;  // null: the level starts
  } cases[] = {{11, nullptr}, {12, "关卡未解锁"}, {10, "关卡已完成"}, {1, "关卡已完成"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    LevelWorld w;
    OpenAt(w, 11);
    // Opening at level 11 scrolls its row, the third of five cells each, towards the top. Going
    // back to the top brings levels 1, 10, 11 and 12 into view, so that each of them can be
    // tapped.
    w.select->detailList->SetNormalizedPosition(1);
    // The count is taken just before the tap, because the sound must play for refused taps as well
    // as for the one that starts the level.
    const size_t sounds = w.app.Audio().History().size();
    w.Tap("levelCell_" + std::to_string(c.level));
    EXPECT_GT(w.app.Audio().History().size(), sounds);
    if (!c.tip) {
      EXPECT_FALSE(w.Shown("levelSelectUI"));
      EXPECT_TRUE(w.Shown("mainGameUi"));
      EXPECT_FALSE(w.Registered("levelSelectUI"));
      EXPECT_FALSE(w.InPlaces("level_select"));
      EXPECT_EQ(w.Get<engine::ui::Text>("levelText")->text, "关卡 11");
      // Long enough for the new board's camera fit to end. After it isFinishGame is false and
      // isGamePause is true, the state in which the board reads swipes.
      w.app.StepSeconds(1.9f, kDt);
      EXPECT_TRUE(w.maze->isGamePause);
      EXPECT_FALSE(w.maze->isFinishGame);
    } else {
      EXPECT_TRUE(w.tips->visible);
      EXPECT_EQ(w.tips->contentText, c.tip);
      EXPECT_TRUE(w.Shown("levelSelectUI"));
      EXPECT_TRUE(w.InPlaces("level_select"));
      EXPECT_TRUE(w.maze->isFinishGame);
    }
  }
}

TEST(LevelSelect, ScrollPositionToTheCurrentLevel) {
  // Levels 1 to 5 share the first row and give 1. With 100 levels there are 20 rows, 20 * 327 - 72
  // = 6468 long, and each row further down takes off 327 / 6468: level 6 gives 1 - 0.05056 =
  // 0.94944, level 11 twice that step.
  struct Case {
    int32_t c;
    float position;
  } cases[] = {{1, 1}, {5, 1}, {6, 0.94944341f}, {10, 0.94944341f}, {11, 0.89888683f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(LevelSelectUI::ScrollPositionFor(c.c, 100), c.position) << c.c;
  // A list that does not fill its last row counts that row too.
  EXPECT_FLOAT_EQ(LevelSelectUI::ScrollPositionFor(11, 98), 0.89888683f);
  // 96 levels fill 19 rows and leave one cell in a twentieth, so the length still counts 20 rows.
  EXPECT_FLOAT_EQ(LevelSelectUI::ScrollPositionFor(11, 96), 1 - 2 * 327.f / (20 * 327.f - 72));
}

TEST(LevelSelect, OpeningAgainRedrawsTheCellsAndScrollsToTheCurrentLevel) {
  LevelWorld w;
  OpenAt(w, 1);
  w.Tap("levelCell_1");
  w.app.StepSeconds(1.9f, kDt);
  // Two wins later the player goes home.
  w.game->ShowLevelComplete();
  w.ClosePacket();
  w.game->ShowLevelComplete();
  w.ClosePacket();
  // The packet is put away by ClosePacket, which does not start a level, so the test starts the
  // next one itself.
  w.game->LevelStart();
  w.app.StepSeconds(1.9f, kDt);
  ASSERT_EQ(w.levels->curLevel, 3);
  w.Tap("homeBtn");
  ASSERT_TRUE(w.Shown("levelSelectUI"));
  // Levels 1 to 3 were drawn as current, locked and locked on the first opening; these sprites
  // appear only if the cells are drawn again.
  EXPECT_EQ(ViewOf(w, 1).sprite, "cell_done");
  EXPECT_EQ(ViewOf(w, 2).sprite, "cell_done");
  EXPECT_EQ(ViewOf(w, 3).sprite, "cell_current");
  EXPECT_EQ(ViewOf(w, 4).sprite, "cell_locked");
  // The grid was filled once: the same cells, re-read.
  EXPECT_EQ(w.select->detailList->Data.size(), w.maze->levelDatas.size());
}

TEST(LevelSelect, CurrentLevelCellIsOnScreenAfterOpening) {
  for (int32_t cur : {1, 6, 37, 150, 260}) {
    SCOPED_TRACE(cur);
    LevelWorld w;
    OpenAt(w, cur);
    const engine::ui::Rect cell = w.CanvasRect("levelCell_" + std::to_string(cur));
    const engine::ui::Rect view = w.CanvasRect("detailList");
    // The y of a rect is its bottom edge, so the two checks together ask for the whole cell inside
    // the list, with no tolerance.
    EXPECT_GE(cell.y, view.y);
    EXPECT_LE(cell.YMax(), view.YMax());
    w.Tap("levelCell_" + std::to_string(cur));
    EXPECT_TRUE(w.Shown("mainGameUi"));
  }
}

// The first two buttons follow hasFristShowAdFree, while the other three must be shown in both
// runs.
TEST(LevelSelect, TaskAndCheckInButtonsWaitForTheFirstPacket) {
  for (bool adFreeShown : {false, true}) {
    LevelWorld w;
    w.record->hasFristShowAdFree = adFreeShown;
    w.record->isTodayCheck = true;
    OpenAt(w, 2);
    EXPECT_EQ(w.Shown("levelSelectUI/taskBtn"), adFreeShown);
    EXPECT_EQ(w.Shown("levelSelectUI/dailyBtn"), adFreeShown);
    EXPECT_TRUE(w.Shown("levelSelectUI/piggyBankBtn"));
    EXPECT_TRUE(w.Shown("levelSelectUI/withdrawBtn"));
    EXPECT_TRUE(w.Shown("settingBtn"));
  }
}

TEST(LevelSelect, ScrollingRecyclesAScreenfulOfCells) {
  LevelWorld w;
  OpenAt(w, 1);
  engine::ui::GridView* grid = w.select->detailList->grid;
  const size_t made = grid->CellCount();
  EXPECT_EQ(made, 35u);  // the 6 rows on screen and the one below
  auto* scroll = w.Get<engine::ui::ScrollRect>("detailList");
  // Drag the list up by a few rows with a real finger.
  const engine::Vec2 from = w.PixelsOf("detailList", {0.5f, 0.3f});
  w.app.GetInput().FingerDown(0, from);
  w.app.Step(kDt);
  // Ten moves of 90 pixels, one a frame, so the list sees a drag of 900 pixels and not a single
  // jump.
  for (int i = 1; i <= 10; ++i) {
    w.app.GetInput().FingerMove(0, {from.x, from.y + 90.f * static_cast<float>(i)});
    w.app.Step(kDt);
  }
  w.app.GetInput().FingerUp(0, {from.x, from.y + 900});
  // Leaves time for the list to come to rest after the finger lifts.
  w.app.StepSeconds(2, kDt);
  EXPECT_LT(scroll->VerticalNormalizedPosition(), 0.99f);
  EXPECT_EQ(grid->ShownCells().count(0), 0u);
  // Cells for the rows on screen and one more row each side, whatever the position.
  const size_t rowsOnScreen = 7;
  EXPECT_LE(grid->CellCount(), (rowsOnScreen + 2) * 5);
  // Jumps far down the list and ends at its last row. If cells were made anew for each place, the
  // count would pass the limit of (7 + 2) * 5 = 45.
  for (float t : {0.5f, 0.2f, 0.f}) w.select->detailList->SetNormalizedPosition(t);
  EXPECT_LE(grid->CellCount(), (rowsOnScreen + 2) * 5);
  const int32_t last = static_cast<int32_t>(w.maze->levelDatas.size());
  EXPECT_EQ(grid->ShownCells().rbegin()->first, last - 1);
  // This cell showed other levels before, so its name, number and state must all have been set
  // again.
  EXPECT_EQ(ViewOf(w, last).number, std::to_string(last));
  EXPECT_TRUE(ViewOf(w, last).numberShown);
  // A recycled cell takes the name of its new level, so no object is left under the old one.
  EXPECT_EQ(w.Element("levelCell_1"), nullptr);
}

TEST(LevelSelect, SettingButtonOpensTheSettingsPage) {
  LevelWorld w;
  OpenAt(w, 2);
  w.Tap("settingBtn");
  // Registration and visibility are separate, as ClosePacket shows by undoing each on its own, so
  // both are checked.
  EXPECT_TRUE(w.Registered("settingUI"));
  EXPECT_TRUE(w.Shown("settingUI"));
}

}  // namespace
