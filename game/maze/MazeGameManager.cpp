/*
 * Builds the current level's board from the level list, slides it in and rolls the ball by swipes.
 * Two map roots take turns, so the old board can slide out while the new one slides in; the camera
 * is then fitted to the board and input is released. A swipe is turned into a direction, the grid
 * gives the cells the ball rolls over, and a tween carries it to the last one. InitLevels has to
 * fill the list before OnCreatMap can build anything, and curData, mapPoints and curStayPoint must
 * describe the same board throughout.
 */
#include "game/maze/MazeGameManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "game/ads/CommonUtils.h"
#include "game/app/MusicManager.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/BallAnimation.h"
#include "game/maze/BallContact.h"
#include "game/maze/Floor.h"
#include "game/maze/LevelManager.h"
#include "game/player/UserDataStorage.h"

MazeGameManager* MazeGameManager::inst = nullptr;

void MazeGameManager::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

// A missing or unreadable list leaves levelDatas empty, which puts every level number out of
// range, so OnCreatMap shows its tip instead of building.
void MazeGameManager::InitLevels() {
  const std::string path = GetApp().PackagedDataPath() + "/" + LevelJson;
  auto text = engine::files::ReadAll(path);
  std::string error;
  auto list = text ? LevelData::ParseList(*text, &error) : std::nullopt;
  if (!list) {
    spdlog::error("level list {} unreadable: {}", path, text ? error : "missing");
    levelDatas.clear();
    return;
  }
  levelDatas = std::move(*list);
}

int MazeGameManager::CurrentLevelNumber() const {
  return gameRoot::inst && gameRoot::inst->levelManager ? gameRoot::inst->levelManager->curLevel
                                                        : 1;
}

// Indices include the border, running from 0 to x + 1, so the board is centred on (x + 1) / 2. For
// x = 5, column 3 lies at 0 and columns 0 and 6 at three pitches either side. The sign is turned
// for j, so later rows lie at smaller z.
engine::Vec3 MazeGameManager::CellPosition(int i, int j, float height) const {
  return {(static_cast<float>(i) - static_cast<float>(curData.x + 1) / 2.f) * kCellPitch, height,
          (static_cast<float>(j) - static_cast<float>(curData.y + 1) / 2.f) * -kCellPitch};
}

// The object is placed under curMap, which must be set by then. Without a prefab an empty child
// stands in, so callers have to expect its components to be absent.
engine::Object* MazeGameManager::Spawn(const Prefab& prefab, const char* name, int i, int j,
                                       float height) {
  engine::Object* obj = prefab ? prefab(curMap) : curMap->CreateChild(name);
  obj->SetName(name);
  obj->localPosition = CellPosition(i, j, height);
  return obj;
}

void MazeGameManager::OnCreatMap() {
  inited = true;
  floors.clear();
  const int level = CurrentLevelNumber();
  if (level < 1 || static_cast<size_t>(level) > levelDatas.size()) {
    TipsUI::ShowTips("开发中,敬请期待!", true);
    return;
  }
  curData = levelDatas[static_cast<size_t>(level - 1)];

  // Switching roots leaves the previous board untouched for the slide out. From a null curMap the
  // choice falls on map1.
  curMap = (curMap == map1) ? map2 : map1;
  curFloorMat = (curFloorMat == floorMat1) ? floorMat2 : floorMat1;
  if (curFloorMat && !floorColors.empty()) {
    int index = GetApp().Rand().Range(0, static_cast<int>(floorColors.size()));
    curFloorMat->color = floorColors[static_cast<size_t>(index)];
  }
  // The board must exist before the move, which uses its width and starts it off to the side.
  BuildCells();
  MoveToNextLevel();
}

void MazeGameManager::BuildCells() {
  // Bad sizes build an empty bordered board rather than reading outside the codes.
  const int x = std::clamp(curData.x, 0, LevelData::kMaxSide);
  const int y = std::clamp(curData.y, 0, LevelData::kMaxSide);
  // The clamped sizes are written back because CellPosition and the grid read them from curData.
  curData.x = x;
  curData.y = y;
  mapPoints = MazeGrid(curData);
  const int columns = mapPoints.Columns(), rows = mapPoints.Rows();
  std::vector<Floor*> tiles(static_cast<size_t>(columns * rows), nullptr);
  runBall = nullptr;
  trail = nullptr;
  runBallAni = nullptr;
  // The ball's moves target this board now; a move of an earlier ball never completes.
  isMove = false;

  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const bool border = i == 0 || j == 0 || i == columns - 1 || j == rows - 1;
      // The codes cover only the inside of the board, so grid cell (1, 1) has code (0, 0). The
      // border is tested first, which keeps CodeAt from being asked for index -1.
      const int32_t code = border ? LevelData::kWall : curData.CodeAt(i - 1, j - 1);
      if (code == LevelData::kWall) {
        Spawn(obstaclePrefab, "obstacle", i, j, 0.05f);
        continue;
      }
      if (!mapPoints.At(i, j)) continue;  // a hole: nothing is built
      engine::Object* tile = Spawn(floorPrefab, "floor", i, j, 0.005f);
      if (Floor* f = tile->GetComponent<Floor>()) {
        f->highLightMat = curFloorMat;
        // Tiles are stored row by row, and walls and holes stay null in the table.
        tiles[static_cast<size_t>(i + columns * j)] = f;
      }
      floors.push_back(tile);
      if (code == LevelData::kStart) {
        runBall = Spawn(runBallPrefab, "runBall", i, j, 0.05f);
        runBallAni = runBall->GetComponent<BallAnimation>();
        trail = runBall->GetComponent<engine::TrailRenderer>();
        // The trail stays off while the board slides, or the ball would draw a streak across the
        // screen; SetCameraFieldOfView turns it on again.
        CloseCurrentBallTrail();
        curStayPoint = {static_cast<float>(i), static_cast<float>(j)};
      }
    }
  }
  // Done after the loops, since the finished table is moved into the contact and cannot be used
  // here afterwards.
  if (runBall) {
    if (BallContact* contact = runBall->GetComponent<BallContact>())
      contact->SetBoard(columns, rows, std::move(tiles));
  }
}

void MazeGameManager::MoveToNextLevel() {
  engine::Object* incoming = nullptr;
  engine::Object* outgoing = nullptr;
  float f = 0;
  if (curMap == map1 && map2->ChildCount() > 0) {
    incoming = map1;
    outgoing = map2;
    f = 0.125f;
  } else if (curMap == map2 && map1->ChildCount() > 0) {
    incoming = map2;
    outgoing = map1;
    f = 0.1f;
  } else {
    SetCameraFieldOfView();
    return;
  }
  const float d = static_cast<float>(curData.x) * 0.5f * f + 0.1f;
  incoming->SetWorldPosition({d + 0.5f, 0, 0});
  engine::tw::MoveWorldX(*outgoing, -(d + 1.5f), kSlideSeconds);
  // The old board is destroyed only when the new one has arrived, so it stays visible all the way
  // out.
  engine::tw::MoveWorldX(*incoming, 0.f, kSlideSeconds)->OnComplete([this, outgoing] {
    SetCameraFieldOfView();
    DestoryHasCreat(outgoing);
  });
}

// Sides of 6 to 8 give 30. The product is cut towards zero: a side of 5 gives k = -1 and 30 - 3 =
// 27, a side of 9 gives 33 and a side of 10 gives 37.
int MazeGameManager::BaseFieldOfView(int m) {
  int k = 0;
  if (m <= 5)
    k = m - 6;
  else if (m >= 9)
    k = m - 8;
  return static_cast<int>(static_cast<float>(k) * 3.5f) + 30;
}

void MazeGameManager::SetCameraFieldOfView() {
  if (trail) {
    trail->Clear();
    trail->enabled = true;
  }
  // The longer side decides, so the whole board fits. The angle grows as curSize shrinks: at half
  // the standard size it doubles.
  const int m = std::max(curData.x, curData.y);
  const float curSize = UIMain::inst ? UIMain::inst->curSize : UIMain::standardSize;
  const int fov =
      static_cast<int>((UIMain::standardSize / curSize) * static_cast<float>(BaseFieldOfView(m)));
  engine::Camera* camera = GetApp().MainCamera();
  // Update ignores touches while isFinishGame is set. It is normally cleared when the zoom ends,
  // so with no camera to zoom it has to be cleared here.
  if (!camera) {
    isFinishGame = false;
    return;
  }
  engine::tw::Float(
      &camera->GetObject(), [camera] { return camera->fieldOfView; },
      [camera](float v) { camera->fieldOfView = v; }, static_cast<float>(fov), 1.f)
      ->OnComplete([this] { isFinishGame = false; });
}

void MazeGameManager::DestoryHasCreat(engine::Object* pa) {
  if (!pa) return;
  for (size_t i = 0; i < pa->ChildCount(); ++i) GetApp().Destroy(pa->Child(i));
}

void MazeGameManager::CloseCurrentBallTrail() {
  if (!trail) return;
  trail->enabled = false;
  trail->Clear();
}

// Builds the same level again under the current root, with no slide and no new floor colour. Does
// nothing before a first board or after BackToLevelSelect, when curMap is null.
void MazeGameManager::RestartLevel() {
  if (!curMap) return;
  floors.clear();
  DestoryHasCreat(curMap);
  const int level = CurrentLevelNumber();
  if (level < 1 || static_cast<size_t>(level) > levelDatas.size()) return;
  curData = levelDatas[static_cast<size_t>(level - 1)];
  BuildCells();
}

void MazeGameManager::BackToLevelSelect() {
  DestoryHasCreat(curMap);
  curMap = nullptr;
  // A slide still running would carry the next board off screen and leave the outgoing board
  // behind; stop it and clear both roots (outside a slide the other root is empty anyway).
  for (engine::Object* root : {map1, map2}) {
    if (!root) continue;
    GetApp().Tweens().KillTarget(root, false);
    DestoryHasCreat(root);
  }
  // A stopped slide leaves the roots wherever they had got to, and a board built without a slide
  // is not repositioned.
  if (map1) map1->SetWorldPosition({0, 0, 0});
  if (map2) map2->SetWorldPosition({0, 0, 0});
}

void MazeGameManager::Update() {
  // Swipes are taken only while isGamePause is true and isFinishGame is false.
  if (isFinishGame || !isGamePause) return;
  const engine::Input& input = GetApp().GetInput();
  if (input.TouchCount() != 1) return;
  const engine::Touch& touch = input.GetTouch(0);
  const engine::Vec3 pos{touch.position.x, touch.position.y, 0};
  if (touch.phase == engine::TouchPhase::Began) {
    startPos = pos;
    return;
  }
  if (touch.phase != engine::TouchPhase::Moved) return;
  endPos = pos;
  // startPos stays put below the threshold, so a slow drag adds up over several frames until it
  // counts as a swipe.
  if (engine::Vec3::Distance(startPos, endPos) <= kSwipeThreshold) return;
  const float dx = endPos.x - startPos.x;
  const float dy = endPos.y - startPos.y;
  Dir dir;
  // An exact diagonal counts as vertical.
  if (std::fabs(dx) > std::fabs(dy))
    dir = dx > 0 ? Dir::Right : Dir::Left;
  else
    dir = dy > 0 ? Dir::Up : Dir::Down;
  CheckMovePath(dir);
  // Measuring restarts here, so one long touch can give several swipes without lifting the finger.
  startPos = pos;
}

void MazeGameManager::CheckMovePath(Dir dir) {
  // A swipe made while the ball is rolling is dropped, not queued.
  if (isMove) return;
  pointsList.clear();
  if (!runBall || mapPoints.Empty()) return;
  const MazeGrid::Cell from{static_cast<int>(curStayPoint.x), static_cast<int>(curStayPoint.y)};
  mapPoints.Roll(from, dir, [this](MazeGrid::Cell cell) {
    pointsList.push_back({static_cast<float>(cell.i), static_cast<float>(cell.j)});
  });
  // No cells means the ball cannot move that way, so no tween starts and there is no vibration or
  // sound.
  if (pointsList.empty()) {
    isMove = false;
    return;
  }
  isMove = true;
  // The record holds its own copy of the target, because pointsList is cleared by later swipes.
  MoveRecord record{this, pointsList.back()};
  const engine::Vec3 target = CellPosition(static_cast<int>(record.targetPos.x),
                                           static_cast<int>(record.targetPos.y), 0.05f);
  // The time grows with the distance: a roll over four cells takes four times kCellMoveSeconds.
  engine::tw::MoveLocal(*runBall, target, static_cast<float>(pointsList.size()) * kCellMoveSeconds)
      ->OnComplete([record] { record.OnComplete(); });
}

// The ball's logical cell changes only on arrival. Clearing isMove lets the next swipe in, and
// that roll starts from the curStayPoint set here.
void MazeGameManager::MoveRecord::OnComplete() const {
  owner->isMove = false;
  owner->curStayPoint = targetPos;
  if (UserDataStorage::inst && UserDataStorage::inst->vibratorState == 1)
    ORBSDK::CommonUtils::Vibrator(kVibrateMs);
  if (gameRoot::inst && gameRoot::inst->musicManager)
    gameRoot::inst->musicManager->OnPlayItemClick();
}
