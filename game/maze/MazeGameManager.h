// The maze board: reads the level list, builds the bordered grid of walls and floor tiles with
// the ball on its start tile, slides boards in and out, fits the camera, reads swipes, rolls the
// ball and recognises a painted-out board.
#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderables.h"
#include "game/maze/Dir.h"
#include "game/maze/LevelData.h"
#include "game/maze/MazeGrid.h"

namespace engine {
class Object;
class TrailRenderer;
}  // namespace engine

// Makes one object of a template under a parent.
using Prefab = std::function<engine::Object*(engine::Object* parent)>;

class MazeGameManager : public engine::Component {
 public:
  static MazeGameManager* inst;

  std::vector<LevelData> levelDatas;
  LevelData curData;
  engine::Object* map1 = nullptr;
  engine::Object* map2 = nullptr;
  engine::Object* curMap = nullptr;
  Prefab obstaclePrefab, floorPrefab, runBallPrefab;
  engine::Object* runBall = nullptr;
  // Walkability grid, (x + 2) columns by (y + 2) rows: mapPoints.At(column, row), 1 = walkable.
  MazeGrid mapPoints;
  engine::Vec2 curStayPoint;
  std::vector<engine::Object*> floors;
  std::vector<engine::Vec2> pointsList;
  bool isFinishGame = true;
  bool isGamePause = false;
  engine::Component* runBallAni = nullptr;
  engine::TrailRenderer* trail = nullptr;
  std::vector<engine::Color> floorColors;
  engine::MaterialPtr floorMat1, floorMat2;
  engine::MaterialPtr curFloorMat;
  bool inited = false;
  engine::Vec3 startPos, endPos;
  bool isMove = false;

  // One accepted swipe, carried to its end.
  struct MoveRecord {
    MazeGameManager* owner;
    engine::Vec2 targetPos;
    void OnComplete() const;
  };

  void Awake() override;
  void Update() override;

  void Init() { inited = true; }
  // Replaces the level list with the packaged one.
  void InitLevels();
  // The level list's packaged text resource, LevelJson, and the file it is packaged as.
  static constexpr const char* LevelJson = "levels.json";
  // Builds the current level in the next board root and slides it in.
  void OnCreatMap();
  void MoveToNextLevel();
  void SetCameraFieldOfView();
  void DestoryHasCreat(engine::Object* pa);
  void CloseCurrentBallTrail();
  void RestartLevel();
  void BackToLevelSelect();
  void CheckMovePath(Dir dir);

  // Local position, inside its board root, of grid cell (i, j) in bordered coordinates.
  engine::Vec3 CellPosition(int i, int j, float height) const;
  // The camera's field of view for a level whose larger side is m, before the screen factor.
  static int BaseFieldOfView(int m);

  // Swipes shorter than this many pixels (or exactly this long) do nothing.
  static constexpr float kSwipeThreshold = 50.f;
  static constexpr float kCellPitch = 0.1f;
  static constexpr float kSlideSeconds = 0.8f;
  static constexpr float kCellMoveSeconds = 0.05f;
  static constexpr int64_t kVibrateMs = 150;

 private:
  void BuildCells();
  engine::Object* Spawn(const Prefab& prefab, const char* name, int i, int j, float height);
  int CurrentLevelNumber() const;
};
