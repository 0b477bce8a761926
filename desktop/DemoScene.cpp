/*
 * Plays a small paint maze by itself. Start builds the camera, board, blocks and texts and starts
 * the routines, while Update reads swipes, paints the tile under the ball and refreshes the
 * progress line each frame. Autopilot takes a direction from ChooseDirection and hands it to Roll,
 * which a swipe reaches as well. The flags moving_ and finishing_ hold back new rolls. A fully
 * painted board, or one where no roll can paint more, sets finishing_ and starts NextBoard, which
 * wipes the paint and clears the flag again.
 */
#include "desktop/DemoScene.h"

#include <fmt/format.h>

#include <cmath>
#include <deque>
#include <utility>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace desktop {

namespace {
using engine::Color;
using engine::Vec3;

constexpr float kPitch = 0.1f;
constexpr float kCameraHeight = 3.0f;
constexpr float kStandardSize = 0.5625f;  // 9:16
constexpr float kBaseFieldOfView = 30;

// The field, first row at the top of the screen: 0 wall, 1 floor, 2 start floor.
constexpr const char* kLayout[DemoScene::kRows] = {
    "11110",  //
    "11111",  //
    "01111",  //
    "11101",  //
    "11111",  //
    "00101",  //
    "21111",
};

// Cheerful paint colours that all stand out against the pale floor.
constexpr uint32_t kPalette[] = {0xff6b81, 0x4fa3ff, 0x34c38f, 0xffa534,
                                 0x9b7bff, 0x20c5d6, 0xf56cc0};

// The trail is a paler, see-through tint of the paint, so it shows on painted tiles too.
Color TrailColour(Color paint) {
  // Each channel goes 55% of the way to white: 0.2 becomes 0.64.
  return {engine::Lerp(paint.r, 1.f, 0.55f), engine::Lerp(paint.g, 1.f, 0.55f),
          engine::Lerp(paint.b, 1.f, 0.55f), 0.75f};
}

// Waits built outside the routines, so their frames hold no closure types.
engine::WaitUntil TweenDone(engine::TweenPtr tween) {
  return engine::WaitUntil([tween = std::move(tween)] { return !tween->IsActive(); });
}

// The index d into both tables is the direction used by RollEnd, NewCellsOnRoll, Roll and
// ReadSwipe, so a new order here must be carried into ReadSwipe's literal numbers.
constexpr int kDi[4] = {0, 1, 0, -1};  // up, right, down, left: column step
constexpr int kDj[4] = {-1, 0, 1, 0};  // row step (rows grow down the screen)
}  // namespace

DemoScene& DemoScene::Create(engine::App& app) {
  engine::Object* root = app.CreateObject("DemoScene");
  return root->AddComponent<DemoScene>();
}

// Centres the 7 by 9 grid on the board's origin: cell (3, 4) lies at x 0, z 0, and the start cell
// (1, 7) at x -0.2, z -0.3. PaintUnderBall inverts this formula, so change the two together.
Vec3 DemoScene::CellPosition(int i, int j, float height) const {
  return {(static_cast<float>(i) - (kGridW - 1) / 2.f) * kPitch, height,
          (static_cast<float>(j) - (kGridH - 1) / 2.f) * -kPitch};
}

// Cells outside the grid count as walls. The range test has to come before the indexing, as
// callers pass neighbours and rounded positions unchecked.
bool DemoScene::Walkable(int i, int j) const {
  if (i < 0 || j < 0 || i >= kGridW || j >= kGridH) return false;
  return grid_[static_cast<size_t>(j * kGridW + i)].floor;
}

// Ends because the border is all wall. From the start cell (1, 7) a roll right stops at (5, 7),
// while a roll up returns (1, 7) itself because a wall is next.
std::array<int, 2> DemoScene::RollEnd(int i, int j, int d) const {
  while (Walkable(i + kDi[d], j + kDj[d])) {
    i += kDi[d];
    j += kDj[d];
  }
  return {i, j};
}

// Walks the same path as RollEnd and counts unpainted cells, leaving out the one the roll starts
// from. Zero means a wall is next or the whole path is painted.
int DemoScene::NewCellsOnRoll(int i, int j, int d) const {
  int count = 0;
  while (Walkable(i + kDi[d], j + kDj[d])) {
    i += kDi[d];
    j += kDj[d];
    if (!grid_[static_cast<size_t>(j * kGridW + i)].painted) ++count;
  }
  return count;
}

void DemoScene::Start() {
  engine::App& app = GetApp();
  engine::Object& root = GetObject();

  engine::Object* cameraObj = app.CreateObject("Main Camera", &root);
  cameraObj->localPosition = {0, kCameraHeight, 0};
  camera_ = &cameraObj->AddComponent<engine::Camera>();
  camera_->fieldOfView = 60;
  camera_->background = Color::Rgb(0xdcefff);
  camera_->backgroundBottom = Color::Rgb(0xfde8f1);
  app.SetMainCamera(camera_);

  floorMat_ = std::make_shared<engine::Material>(engine::Material{"floor", Color::Rgb(0xf3efe9)});
  wallMat_ = std::make_shared<engine::Material>(engine::Material{"wall", Color::Rgb(0x8e9fcf)});
  ballMat_ = std::make_shared<engine::Material>(engine::Material{"ball", Color::Rgb(0xfdfcfb)});
  colourIndex_ = app.Rand().Range(0, static_cast<int>(std::size(kPalette)));
  paintMat_ = std::make_shared<engine::Material>(
      engine::Material{"paint", Color::Rgb(kPalette[colourIndex_])});

  // Needs paintMat_ already made, because the ball's trail takes its colour from it.
  BuildBoard();

  // Three blocks hop in turn below the board.
  for (int k = 0; k < 3; ++k) {
    engine::Object* block = app.CreateObject(fmt::format("block{}", k), &root);
    block->localPosition = {(static_cast<float>(k) - 1) * 0.13f, 0.04f, -0.63f};
    block->localScale = {0.06f, 0.06f, 0.06f};
    // The offsets 2, 4 and 6 within seven colours give the blocks three different colours, none of
    // them the first board's paint.
    auto mat = std::make_shared<engine::Material>(engine::Material{
        "block", Color::Rgb(kPalette[(colourIndex_ + 2 + 2 * k) % std::size(kPalette)])});
    block->AddComponent<engine::MeshRenderer>(engine::Shape::Box, mat);
    blocks_.push_back(block);
    BounceBlock(*block, 0.8f + 0.18f * static_cast<float>(k));
  }

  auto text = [&](const char* name, std::string s, float size, uint32_t colour, float y,
                  bool bold) {
    engine::Object* obj = app.CreateObject(name, &root);
    auto& t = obj->AddComponent<engine::Text>();
    t.text = std::move(s);
    t.fontSize = size;
    t.color = Color::Rgb(colour);
    t.position = {720, y};
    t.bold = bold;
    return &t;
  };
  text("titleShade", "滚动涂色", 168, 0xffffff, 2296, true)->color.a = 0.8f;
  text("title", "滚动涂色", 168, 0x34406a, 2308, true);
  text("subtitle", "滑动屏幕，小球一路滚到墙边，把地面涂满颜色", 50, 0x66739a, 2150, false);
  progress_ = text("progress", "", 60, 0x34406a, 470, true);
  caption_ = text("caption", "", 44, 0x8a93ad, 110, false);
  UpdateCaption();

  FitCamera();
  StartRoutine(Caption());
  StartRoutine(Autopilot());
}

// Call this once per scene: grid_ is reset but floors_ is only appended to, so a second call would
// raise FloorCount above what can be painted and no board would count as full.
void DemoScene::BuildBoard() {
  engine::App& app = GetApp();
  board_ = app.CreateObject("board", &GetObject());
  grid_.assign(static_cast<size_t>(kGridW * kGridH), Cell{});
  for (int j = 0; j < kGridH; ++j) {
    for (int i = 0; i < kGridW; ++i) {
      bool border = i == 0 || j == 0 || i == kGridW - 1 || j == kGridH - 1;
      // The border is decided first, so the layout is never indexed with -1. Grid cell (1, 7)
      // reads kLayout[6][0], the '2' that marks the start.
      char code = border ? '0' : kLayout[j - 1][i - 1];
      Cell& cell = At(i, j);
      if (code == '0') {
        engine::Object* wall = app.CreateObject("obstacle", board_);
        wall->localPosition = CellPosition(i, j, 0.05f);
        wall->localScale = {0.1f, 0.1f, 0.1f};
        wall->AddComponent<engine::MeshRenderer>(engine::Shape::Box, wallMat_);
        continue;
      }
      engine::Object* tile = app.CreateObject("floor", board_);
      tile->localPosition = CellPosition(i, j, 0.005f);
      tile->localScale = {0.1f, 0.01f, 0.1f};
      tile->AddComponent<engine::MeshRenderer>(engine::Shape::Box, floorMat_);
      // Wall cells skip this and keep a null tile, which NextBoard relies on to pass over them.
      cell.floor = true;
      cell.tile = tile;
      floors_.push_back(tile);
      if (code == '2') {
        startI_ = ballI_ = i;
        startJ_ = ballJ_ = j;
      }
    }
  }
  ball_ = app.CreateObject("runBall", board_);
  ball_->localPosition = CellPosition(ballI_, ballJ_, 0.05f);
  ball_->localScale = {0.08f, 0.08f, 0.08f};
  ball_->AddComponent<engine::MeshRenderer>(engine::Shape::Sphere, ballMat_);
  trail_ = &ball_->AddComponent<engine::TrailRenderer>();
  trail_->time = 0.35f;
  trail_->width = 0.07f;
  trail_->color = TrailColour(paintMat_->color);
}

void DemoScene::FitCamera() {
  // FitCamera is public and may be called before Start has made the camera.
  if (!camera_) return;
  engine::App& app = GetApp();
  float curSize = static_cast<float>(app.ScreenWidth()) / static_cast<float>(app.ScreenHeight());
  // A wider screen gets a narrower angle: 1080x1920 gives 30 degrees, and a 3:4 screen gives 22.5,
  // cut to 22.
  float fov = std::trunc(kStandardSize / curSize * kBaseFieldOfView);
  engine::Camera* cam = camera_;
  engine::tw::Float(
      &cam->GetObject(), [cam] { return cam->fieldOfView; },
      [cam](float v) { cam->fieldOfView = v; }, fov, 1.f);
}

void DemoScene::BounceBlock(engine::Object& block, float delay) {
  // The lambda captures nothing on purpose. The routine outlives this call, and captures would
  // live in the lambda object that is gone by then, whereas parameters are copied into the
  // routine's own frame.
  auto hop = [](engine::Object* b, float wait) -> engine::Routine {
    co_await engine::WaitSeconds(wait);
    for (;;) {
      Vec3 rest = b->localPosition;
      // The height is set afresh for each hop, so a small error in where the last one landed
      // cannot add up.
      rest.y = 0.04f;
      auto up = engine::tw::MoveLocal(*b, {rest.x, 0.2f, rest.z}, 0.38f);
      engine::tw::Scale(*b, {0.055f, 0.07f, 0.055f}, 0.2f);
      co_await TweenDone(up);
      auto down = engine::tw::MoveLocal(*b, rest, 0.34f);
      down->SetEase(engine::Ease::InQuad);
      co_await TweenDone(down);
      // Land with a little squash, then spring back.
      b->localScale = {0.07f, 0.045f, 0.07f};
      engine::tw::Scale(*b, {0.06f, 0.06f, 0.06f}, 0.25f);
      // Longer than the 0.25 s spring, so the next hop's stretch does not compete with it over the
      // scale. One hop takes about 0.38 + 0.34 + 1.1 = 1.82 seconds.
      co_await engine::WaitSeconds(1.1);
    }
  };
  StartRoutine(hop(&block, delay));
}

void DemoScene::UpdateCaption() {
  static constexpr const char* kTips[] = {"轻轻一滑，小球就会一路滚到墙边",
                                          "经过的地面都会被涂上颜色", "涂满所有地面就过关啦"};
  // Each tip stays for three seconds: at 7 seconds 7 / 3 = 2 picks the third, and at 9 the first
  // returns.
  caption_->text = fmt::format("{} · 演示已运行 {} 秒", kTips[(seconds_ / 3) % 3], seconds_);
}

engine::Routine DemoScene::Caption() {
  for (;;) {
    UpdateCaption();
    co_await engine::WaitSeconds(1);
    ++seconds_;
  }
}

// Returns a direction for Roll, or -1 when no chain of rolls from the ball's cell paints anything
// more. It reads ballI_ and ballJ_, so it is meant for a ball at rest.
int DemoScene::ChooseDirection() {
  // A roll that paints something right away, the one that paints most.
  int best = -1, bestCount = 0;
  for (int d = 0; d < 4; ++d) {
    int n = NewCellsOnRoll(ballI_, ballJ_, d);
    // Equal counts are settled by chance to vary the play. The n > 0 test keeps a roll that paints
    // nothing from winning a tie at zero.
    if (n > bestCount || (n == bestCount && n > 0 && GetApp().Rand().Value() < 0.5f)) {
      best = d;
      bestCount = n;
    }
  }
  if (best >= 0) return best;
  // Else the first roll of the shortest way to a place from which a roll paints something.
  std::vector<int> firstMove(static_cast<size_t>(kGridW * kGridH), -2);
  std::deque<std::pair<int, int>> open{{ballI_, ballJ_}};
  firstMove[static_cast<size_t>(ballJ_ * kGridW + ballI_)] = -1;
  while (!open.empty()) {
    auto [i, j] = open.front();
    open.pop_front();
    for (int d = 0; d < 4; ++d) {
      auto [ei, ej] = RollEnd(i, j, d);
      size_t idx = static_cast<size_t>(ej * kGridW + ei);
      // Also drops rolls blocked at once, whose end is the cell they began in.
      if (firstMove[idx] != -2) continue;
      int first = firstMove[static_cast<size_t>(j * kGridW + i)];
      // A stop one roll away records d itself; later stops inherit the first roll of the path that
      // led to them. The queue is first in, first out, so the first useful stop found takes the
      // fewest rolls.
      firstMove[idx] = first < 0 ? d : first;
      for (int d2 = 0; d2 < 4; ++d2)
        if (NewCellsOnRoll(ei, ej, d2) > 0) return firstMove[idx];
      open.push_back({ei, ej});
    }
  }
  return -1;
}

void DemoScene::Roll(int d) {
  auto [ei, ej] = RollEnd(ballI_, ballJ_, d);
  int cells = std::abs(ei - ballI_) + std::abs(ej - ballJ_);
  // A blocked roll must leave before moving_ is set, because no tween would follow to clear it.
  if (cells == 0) return;
  moving_ = true;
  // The logical cell jumps to the end of the roll at once, while the drawn ball is still on its
  // way. That is why PaintUnderBall works from the ball's position and not from these fields.
  ballI_ = ei;
  ballJ_ = ej;
  // The time grows with the distance: four cells take 0.06 * 4 + 0.1 = 0.34 seconds.
  auto move = engine::tw::MoveWorld(*ball_, board_->TransformPoint(CellPosition(ei, ej, 0.05f)),
                                    0.06f * static_cast<float>(cells) + 0.1f);
  move->OnComplete([this] { moving_ = false; });
}

void DemoScene::PaintUnderBall() {
  if (finishing_) return;
  Vec3 p = ball_->localPosition;
  // Turns the position back into the nearest cell: x -0.17 gives -1.7 + 3 = 1.3, so column 1, and
  // z -0.28 gives 2.8 + 4 = 6.8, so row 7.
  int i = static_cast<int>(std::lround(p.x / kPitch + (kGridW - 1) / 2.f));
  int j = static_cast<int>(std::lround(-p.z / kPitch + (kGridH - 1) / 2.f));
  if (!Walkable(i, j)) return;
  Cell& cell = At(i, j);
  if (cell.painted) return;
  cell.painted = true;
  ++painted_;
  // The paint spreads from the middle of the tile.
  engine::Object* splash = GetApp().CreateObject("paint", cell.tile);
  splash->SetWorldPosition(CellPosition(i, j, 0.0055f));
  // The scale is relative to the tile, so the paint starts a fifth as wide and grows to cover it.
  // The extra height puts its top at 0.0115, just above the tile's 0.01, which keeps it visible.
  splash->localScale = {0.2f, 1.2f, 0.2f};
  splash->AddComponent<engine::MeshRenderer>(engine::Shape::Box, paintMat_);
  engine::tw::Scale(*splash, {1.f, 1.2f, 1.f}, 0.22f);
  if (painted_ == FloorCount() && !finishing_) {
    // Set before the routine starts, so that neither the autopilot nor a later frame starts a
    // second NextBoard.
    finishing_ = true;
    StartRoutine(NextBoard());
  }
}

void DemoScene::ReadSwipe() {
  engine::Input& input = GetApp().GetInput();
  if (input.TouchCount() == 0) return;
  const engine::Touch& touch = input.GetTouch(0);
  if (touch.phase == engine::TouchPhase::Began) {
    swipeStart_ = touch.position;
    swipeUsed_ = false;
    return;
  }
  // One touch gives at most one roll; the finger must lift and touch again for the next.
  if (swipeUsed_ || touch.phase == engine::TouchPhase::Canceled) return;
  engine::Vec2 delta = touch.position - swipeStart_;
  if (delta.Length() <= 50) return;
  swipeUsed_ = true;
  // The autopilot stands back for four seconds after a swipe, even when the ball is still rolling
  // and the swipe itself is dropped.
  manualUntil_ = GetApp().Time() + 4;
  // The longer axis wins and a tie goes to the vertical; positive y is up. A delta of (60, -20)
  // rolls right and (10, -70) rolls down.
  int d = std::abs(delta.x) > std::abs(delta.y) ? (delta.x > 0 ? 1 : 3) : (delta.y > 0 ? 0 : 2);
  if (!moving_ && !finishing_) Roll(d);
}

void DemoScene::Update() {
  if (!ball_) return;
  ReadSwipe();
  PaintUnderBall();
  progress_->text = fmt::format("第 {} 关 · 已涂色 {} / {}", boards_ + 1, painted_, FloorCount());
}

bool DemoScene::MayRoll() const {
  return !moving_ && !finishing_ && GetApp().Time() >= manualUntil_;
}

engine::WaitUntil DemoScene::UntilMayRoll() {
  return engine::WaitUntil([this] { return MayRoll(); });
}

engine::Routine DemoScene::Autopilot() {
  // Let the camera settle first, as the game does before it reads swipes.
  co_await engine::WaitSeconds(1.2);
  for (;;) {
    co_await engine::WaitUntil(
        [this] { return !moving_ && !finishing_ && GetApp().Time() >= manualUntil_; });
    co_await engine::WaitSeconds(0.25);
    // A swipe may have started a roll during the short pause, so the conditions are tested again
    // before choosing.
    if (!MayRoll()) continue;
    int d = ChooseDirection();
    if (d >= 0) {
      Roll(d);
    } else if (!finishing_) {
      // Nothing left that a roll can reach: start the next board rather than stand still.
      finishing_ = true;
      StartRoutine(NextBoard());
    }
  }
}

// The caller sets finishing_ first; it stays set for about 1.3 seconds, which keeps the ball still
// and stops painting while the cells are cleared. The ball is not moved back, so the next board
// begins where it stopped.
engine::Routine DemoScene::NextBoard() {
  co_await engine::WaitSeconds(0.5);
  // A short zoom to celebrate, then the paint fades away and a new colour comes in.
  engine::Camera* cam = camera_;
  float fov = cam->fieldOfView;
  auto zoomIn = engine::tw::Float(
      &cam->GetObject(), [cam] { return cam->fieldOfView; },
      [cam](float v) { cam->fieldOfView = v; }, fov * 0.92f, 0.35f);
  co_await TweenDone(zoomIn);
  engine::tw::Float(
      &cam->GetObject(), [cam] { return cam->fieldOfView; },
      [cam](float v) { cam->fieldOfView = v; }, fov, 0.5f);
  for (Cell& cell : grid_) {
    if (!cell.tile) continue;
    for (size_t k = 0; k < cell.tile->ChildCount(); ++k) {
      engine::Object* splash = cell.tile->Child(k);
      // The paint is destroyed only once it has shrunk away, not inside the loop, so the child
      // indices stay valid. The 0.45 s wait below outlasts this 0.4 s fade.
      engine::tw::Scale(*splash, {0.f, 1.2f, 0.f}, 0.4f)->OnComplete([this, splash] {
        GetApp().Destroy(splash);
      });
    }
    cell.painted = false;
  }
  co_await engine::WaitSeconds(0.45);
  // Steps of three through seven colours visit them all before one repeats: 0, 3, 6, 2, 5, 1, 4.
  colourIndex_ = (colourIndex_ + 3) % static_cast<int>(std::size(kPalette));
  paintMat_ = std::make_shared<engine::Material>(
      engine::Material{"paint", Color::Rgb(kPalette[colourIndex_])});
  trail_->color = TrailColour(paintMat_->color);
  painted_ = 0;
  ++boards_;
  // From here Update paints the tile under the resting ball again, so the new board's count soon
  // shows one.
  finishing_ = false;
}

}  // namespace desktop
