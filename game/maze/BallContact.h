// The ball's contacts with the floor tiles of its board: as the ball moves, every cell it enters
// (and the cell it rests on when built) runs that tile's contact step once per entry.
#pragma once

#include <vector>

#include "engine/Component.h"

class Floor;

class BallContact : public engine::Component {
 public:
  // The board the ball rolls on: bordered size and the tile of every cell (null where none).
  void SetBoard(int columns, int rows, std::vector<Floor*> tiles);

  void Start() override;
  void Update() override;

 private:
  // Cell under the ball's centre, from its local position inside the board root.
  void CurrentCell(int& i, int& j) const;
  void Enter(int i, int j);

  int columns_ = 0, rows_ = 0;
  std::vector<Floor*> tiles_;
  int lastI_ = -1, lastJ_ = -1;
};
