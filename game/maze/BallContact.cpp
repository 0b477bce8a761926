/*
 * Turns the ball's local position into a board cell every frame and walks from the last cell to
 * the new one, running the tiles' contact steps on the way. SetBoard has to come before Start,
 * because the cell formula and the bounds test use its sizes.
 */
#include "game/maze/BallContact.h"

#include <cmath>
#include <cstdlib>

#include "engine/Object.h"
#include "game/maze/Floor.h"
#include "game/maze/MazeGameManager.h"

void BallContact::SetBoard(int columns, int rows, std::vector<Floor*> tiles) {
  columns_ = columns;
  rows_ = rows;
  tiles_ = std::move(tiles);
}

void BallContact::CurrentCell(int& i, int& j) const {
  const engine::Vec3 p = GetObject().localPosition;
  const float pitch = MazeGameManager::kCellPitch;
  // The board is centred on the root: with 5 columns x = 0 gives 0 + 2 = column 2, and x = -2
  // pitches gives column 0.
  i = static_cast<int>(std::lround(p.x / pitch + (columns_ - 1) * 0.5f));
  j = static_cast<int>(std::lround(-p.z / pitch + (rows_ - 1) * 0.5f));
}

void BallContact::Enter(int i, int j) {
  if (i < 0 || j < 0 || i >= columns_ || j >= rows_) return;
  // Tiles lie row by row, so the list needs columns * rows entries.
  Floor* tile = tiles_[static_cast<size_t>(i + columns_ * j)];
  if (tile && !tile->GetObject().IsDestroyed()) tile->OnTriggerEnter(GetObject());
}

void BallContact::Start() {
  CurrentCell(lastI_, lastJ_);
  Enter(lastI_, lastJ_);
}

void BallContact::Update() {
  int i, j;
  CurrentCell(i, j);
  // A fast ball may cross several cells in one frame: enter each of them in order.
  while (i != lastI_ || j != lastJ_) {
    if (lastI_ != i)
      lastI_ += i > lastI_ ? 1 : -1;
    else
      lastJ_ += j > lastJ_ ? 1 : -1;
    Enter(lastI_, lastJ_);
  }
}
