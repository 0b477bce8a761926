// The engine's demo scene, shown until the game itself starts: a small paint maze whose ball
// rolls by itself (or by the player's swipes), floating tweened blocks and a live caption.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderables.h"

namespace engine {
class App;
class Camera;
class Object;
}  // namespace engine

namespace desktop {

class DemoScene : public engine::Component {
 public:
  static constexpr int kColumns = 5, kRows = 7;  // playing field, without the border

  // Builds the whole scene (camera, board, ball, texts) under the App's root.
  static DemoScene& Create(engine::App& app);

  void Start() override;
  void Update() override;

  // Fits the camera to the board for the current screen shape (after a resize too).
  void FitCamera();

  int PaintedCount() const { return painted_; }
  int FloorCount() const { return static_cast<int>(floors_.size()); }
  int BoardsCompleted() const { return boards_; }

 private:
  struct Cell {
    bool floor = false;
    bool painted = false;
    engine::Object* tile = nullptr;
  };
  static constexpr int kGridW = kColumns + 2, kGridH = kRows + 2;

  void BuildBoard();
  engine::Vec3 CellPosition(int i, int j, float height) const;
  Cell& At(int i, int j) { return grid_[static_cast<size_t>(j * kGridW + i)]; }
  bool Walkable(int i, int j) const;
  // The cell where a roll from (i, j) in direction d stops; the start when a wall is next.
  std::array<int, 2> RollEnd(int i, int j, int d) const;
  int NewCellsOnRoll(int i, int j, int d) const;
  int ChooseDirection();
  void Roll(int d);
  void PaintUnderBall();
  void ReadSwipe();
  void ResetBoard();
  void BounceBlock(engine::Object& block, float delay);
  void UpdateCaption();
  // Whether the autopilot may start a roll: the ball rests and the player has not swiped lately.
  bool MayRoll() const;
  engine::WaitUntil UntilMayRoll();

  engine::Routine Caption();
  engine::Routine Autopilot();
  engine::Routine NextBoard();

  engine::Camera* camera_ = nullptr;
  engine::Object* board_ = nullptr;
  engine::Object* ball_ = nullptr;
  engine::TrailRenderer* trail_ = nullptr;
  engine::Text* caption_ = nullptr;
  engine::Text* progress_ = nullptr;
  engine::MaterialPtr floorMat_, wallMat_, ballMat_, paintMat_;
  std::vector<Cell> grid_;
  std::vector<engine::Object*> floors_;
  std::vector<engine::Object*> blocks_;
  int ballI_ = 1, ballJ_ = kGridH - 2;
  int startI_ = 1, startJ_ = kGridH - 2;
  bool moving_ = false;
  bool finishing_ = false;
  bool swipeUsed_ = false;
  engine::Vec2 swipeStart_;
  float manualUntil_ = 0;
  int painted_ = 0;
  int boards_ = 0;
  int colourIndex_ = 0;
  int seconds_ = 0;
};

}  // namespace desktop
