/*
 * Puts small hand-written levels into the board manager, starts them, swipes the ball and reads
 * back the built objects, the ball's cell and the unpainted tiles. The levels must be set before a
 * start, and curLevel counts them from 1. A started board takes swipes only once its camera fit
 * has ended and isFinishGame has turned false, so the tests step time before swiping and wait for
 * rest before checking where the ball stopped. Cells are given in bordered coordinates: (1, 1) is
 * the level's top-left cell and rows grow downwards, whereas a finger's y grows upwards.
 */
#include <gtest/gtest.h>

#include "MazeWorld.h"
#include "bridge/java/JavaEnv.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "engine/Renderables.h"
#include "game/maze/Floor.h"

namespace {

using maze_test::kDt;
using maze_test::Level;
using maze_test::MazeWorld;

// 3 x 2, the ball in the top-left corner.
LevelData Small() {
  // Codes run row by row: 2 is the start, 1 a floor, 0 a wall and 3 a hole.
  return Level(3, 2, {2, 1, 1, 1, 1, 1});
}

const std::vector<int64_t>& Vibrations() {
  return bridge::java::JavaEnv::Get()
      .Standin<bridge::standin::CommonUtilsStandin>(bridge::standin::kCommonUtilsClass)
      ->Vibrations();
}

TEST(MazeBoard, ALevelOfThreeByTwoBuildsTwentyCellsWithABorderOfFourteenBlocks) {
  MazeWorld w;
  w.maze->levelDatas = {Small()};
  w.StartLevel(1);
  engine::Object* board = w.maze->curMap;
  ASSERT_EQ(board, w.maze->map1);
  // The border adds one cell on each side: 5 * 4 = 20 cells, less the 6 of the level, leaves 14
  // blocks. The start cell gets a floor as well as the ball, hence 6 floors.
  EXPECT_EQ(w.Count(board, "obstacle"), 14);
  EXPECT_EQ(w.Count(board, "floor"), 6);
  EXPECT_EQ(w.Count(board, "runBall"), 1);
  ASSERT_EQ(w.maze->mapPoints.Columns(), 5);
  ASSERT_EQ(w.maze->mapPoints.Rows(), 4);
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{1, 1}));
  // The start tile is painted by the ball resting on it.
  EXPECT_EQ(w.maze->floors.size(), 5u);
  // Geometry: bordered cell (i, j) sits at ((i - (x+1)/2) * 0.1, h, (j - (y+1)/2) * -0.1).
  EXPECT_NEAR(w.maze->runBall->localPosition.x, -0.1f, 1e-6);
  // For cell (1, 1) of a 3 x 2 level x is (1 - 2) * 0.1 = -0.1 and z is (1 - 1.5) * -0.1 = 0.05.
  // The y is the ball's height and equals z only by chance.
  EXPECT_NEAR(w.maze->runBall->localPosition.y, 0.05f, 1e-6);
  EXPECT_NEAR(w.maze->runBall->localPosition.z, 0.05f, 1e-6);
}

TEST(MazeBoard, AHoleBuildsNothingAndStopsTheBall) {
  MazeWorld w;
  // 4 x 1: start, floor, hole, floor.
  w.maze->levelDatas = {Level(4, 1, {2, 1, 3, 1})};
  w.StartLevel(1);
  EXPECT_EQ(w.Count(w.maze->curMap, "floor"), 3);
  // A level of 4 x 1 has 6 * 3 - 4 = 14 border cells, so one block more would mean that the hole
  // was built as a wall.
  EXPECT_EQ(w.Count(w.maze->curMap, "obstacle"), 14);  // the border only
  EXPECT_EQ(w.maze->mapPoints.At(3, 1), 0);
  w.Swipe(Dir::Right);
  w.WaitForRest();
  // The ball rests on the last floor before the hole and does not reach the floor beyond it.
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{2, 1}));
}

TEST(MazeBoard, BoardsAlternateRootsMaterialsAndSlideFactors) {
  MazeWorld w;
  w.maze->levelDatas = {Small(), Level(4, 3, std::vector<int32_t>(12, 1)), Small()};
  // The level was filled with floors alone, so its first cell is made the start here.
  w.maze->levelDatas[1].points[0] = 2;

  // The first board comes without a slide, fitted at once.
  w.root->levelManager->curLevel = 1;
  // LevelStart is called directly, because the checks that follow must see the board before any
  // time passes.
  w.gameUI->LevelStart();
  EXPECT_EQ(w.maze->curMap, w.maze->map1);
  EXPECT_EQ(w.maze->curFloorMat, w.maze->floorMat1);
  EXPECT_EQ(w.maze->map1->WorldPosition(), (engine::Vec3{0, 0, 0}));
  w.app.StepSeconds(1.1f, kDt);
  EXPECT_FALSE(w.maze->isFinishGame);

  // The second slides in on map2 with the factor 0.1: d = 4 * 0.5 * 0.1 + 0.1 = 0.3.
  w.root->levelManager->curLevel = 2;
  w.gameUI->LevelStart();
  EXPECT_EQ(w.maze->curMap, w.maze->map2);
  EXPECT_EQ(w.maze->curFloorMat, w.maze->floorMat2);
  // The new board begins at d + 0.5 = 0.3 + 0.5 = 0.8.
  EXPECT_NEAR(w.maze->map2->WorldPosition().x, 0.8f, 1e-6);
  w.app.StepSeconds(0.4f, kDt);
  EXPECT_GT(w.maze->map1->ChildCount(), 0u);  // both boards show during the slide
  // Together with the step before, 0.85 seconds have passed and the slide is over.
  w.app.StepSeconds(0.45f, kDt);
  EXPECT_NEAR(w.maze->map1->WorldPosition().x, -1.8f, 1e-5);
  EXPECT_NEAR(w.maze->map2->WorldPosition().x, 0.f, 1e-6);
  EXPECT_EQ(w.maze->map1->ChildCount(), 0u);  // the outgoing board is emptied

  // The third comes back to map1 with the factor 0.125: d = 3 * 0.5 * 0.125 + 0.1.
  w.app.StepSeconds(1.1f, kDt);
  w.root->levelManager->curLevel = 3;
  w.gameUI->LevelStart();
  EXPECT_EQ(w.maze->curMap, w.maze->map1);
  EXPECT_EQ(w.maze->curFloorMat, w.maze->floorMat1);
  // Here d is 0.1875 + 0.1 = 0.2875, so the board begins at 0.7875. The factor belongs to the root
  // and not to the level: the first board, on this same root, had no slide to show it.
  EXPECT_NEAR(w.maze->map1->WorldPosition().x, 3 * 0.5f * 0.125f + 0.1f + 0.5f, 1e-6);
}

TEST(MazeBoard, BackToLevelSelectClearsTheBoardAndTheNextBuildHasNoSlide) {
  MazeWorld w;
  w.maze->levelDatas = {Small(), Small()};
  w.StartLevel(1);
  w.StartLevel(2);
  w.maze->BackToLevelSelect();
  // A frame passes before the children are counted.
  w.app.Step(kDt);
  EXPECT_EQ(w.maze->curMap, nullptr);
  EXPECT_EQ(w.maze->map2->ChildCount(), 0u);
  EXPECT_EQ(w.maze->map1->WorldPosition(), (engine::Vec3{0, 0, 0}));
  w.root->levelManager->curLevel = 1;
  w.gameUI->LevelStart();
  // The last board stood on map2, and so did the one cleared. With no current board the
  // alternation begins again at map1, without a slide.
  EXPECT_EQ(w.maze->curMap, w.maze->map1);
  EXPECT_EQ(w.maze->map1->WorldPosition(), (engine::Vec3{0, 0, 0}));
}

TEST(MazeBoard, GoingHomeDuringASlideStopsItSoTheNextBoardStaysInView) {
  MazeWorld w;
  w.maze->levelDatas = {Small(), Small()};
  w.StartLevel(1);
  w.root->levelManager->curLevel = 2;
  w.gameUI->LevelStart();
  // Still inside the slide, which shows both boards at 0.4 seconds.
  w.app.StepSeconds(0.3f, kDt);
  w.maze->BackToLevelSelect();
  // Well past the moment the slide would have ended. Had it gone on running, it would have carried
  // the roots away from the origin.
  w.app.StepSeconds(1.f, kDt);
  EXPECT_EQ(w.maze->map1->WorldPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(w.maze->map2->WorldPosition(), (engine::Vec3{0, 0, 0}));
  w.root->levelManager->curLevel = 1;
  w.gameUI->LevelStart();
  w.app.StepSeconds(1.1f, kDt);
  EXPECT_EQ(w.maze->curMap, w.maze->map1);
  EXPECT_EQ(w.maze->map1->WorldPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(w.maze->map1->ChildCount(), 21u);  // only the new board: 20 cells and the ball
  EXPECT_EQ(w.maze->map2->ChildCount(), 0u);
}

TEST(MazeBoard, ALevelPastTheEndShowsTheTipAndKeepsTheOldBoard) {
  MazeWorld w;
  w.maze->levelDatas = {Small()};
  w.StartLevel(1);
  engine::Object* before = w.maze->curMap;
  w.root->levelManager->curLevel = 2;
  // Called directly to ask for level 2 of a list of one. The build must give up before it touches
  // the current board or its root.
  w.maze->OnCreatMap();
  EXPECT_EQ(w.maze->curMap, before);
  EXPECT_EQ(w.main->tipsUI->contentText, "开发中,敬请期待!");
  EXPECT_FALSE(w.maze->isGamePause);  // the tip is open over the game screen
}

TEST(MazeBoard, FieldOfViewBaseFollowsTheLargerSide) {
  // Entry m - 1 belongs to side m. The value stays at 30 for sides 6 to 8, so the steps are not
  // even.
  const int expected[] = {13, 16, 20, 23, 27, 30, 30, 30, 33, 37, 40, 44, 47, 51};
  for (int m = 1; m <= 14; ++m)
    EXPECT_EQ(MazeGameManager::BaseFieldOfView(m), expected[m - 1]) << "m = " << m;
}

// A screen in pixels, the side of a square level, and the field of view the camera must end at.
struct ScreenCase {
  int w, h;
  int side;
  int fov;
};

class MazeCameraFit : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(MazeCameraFit, TweensTheFieldOfViewOverOneSecondThenReadsSwipes) {
  const ScreenCase c = GetParam();
  MazeWorld w(c.w, c.h);
  std::vector<int32_t> points(static_cast<size_t>(c.side * c.side), 1);
  points[0] = 2;
  w.maze->levelDatas = {Level(c.side, c.side, points)};
  w.root->levelManager->curLevel = 1;
  w.gameUI->LevelStart();
  w.app.StepSeconds(0.5f, kDt);
  // Halfway through the fit the level still counts as finished, which is what keeps swipes out.
  EXPECT_TRUE(w.maze->isFinishGame);
  w.app.StepSeconds(0.55f, kDt);
  EXPECT_FALSE(w.maze->isFinishGame);
  // Compared exactly: the tween must end on the whole number itself and not merely close to it.
  EXPECT_EQ(w.app.MainCamera()->fieldOfView, static_cast<float>(c.fov));
}

// On a 9:16 screen the result is the base value for the side, such as 51 for side 14. A narrower
// screen multiplies it by 0.5625 over its own width-to-height ratio.
INSTANTIATE_TEST_SUITE_P(Screens, MazeCameraFit,
                         ::testing::Values(ScreenCase{1080, 1920, 6, 30},  // 9:16, factor 1
                                           ScreenCase{1080, 1920, 8, 30},
                                           ScreenCase{1080, 1920, 14, 51},
                                           ScreenCase{1080, 1920, 3, 20},
                                           // 0.5625 / 0.45 = 1.25: 1.25 * 33 = 41.25 -> 41
                                           ScreenCase{1080, 2400, 9, 41}));

TEST(MazeBoard, RestartKeepsColourCameraAndTheHiddenTrail) {
  MazeWorld w;
  w.maze->levelDatas = {Level(3, 3, {2, 1, 1, 1, 0, 1, 1, 1, 1})};
  w.StartLevel(1);
  // The colour is copied, so a later recolouring of the same material would show up as a
  // difference.
  const engine::Color colour = w.maze->curFloorMat->color;
  const auto material = w.maze->curFloorMat;
  const float fov = w.app.MainCamera()->fieldOfView;
  w.Swipe(Dir::Right);
  w.WaitForRest();
  // The ring has 8 floors and the start is painted, which leaves 7. The swipe paints two more.
  ASSERT_EQ(w.maze->floors.size(), 5u);

  w.maze->RestartLevel();
  w.app.Step(kDt);
  // Two frames are enough for swipes to be read again, so a restart does not go through the
  // one-second camera fit.
  w.app.Step(kDt);
  EXPECT_EQ(w.maze->curFloorMat, material);
  EXPECT_EQ(w.maze->curFloorMat->color, colour);
  EXPECT_EQ(w.app.MainCamera()->fieldOfView, fov);
  EXPECT_FALSE(w.maze->isFinishGame);
  ASSERT_NE(w.maze->trail, nullptr);
  EXPECT_FALSE(w.maze->trail->enabled);
  EXPECT_EQ(w.maze->floors.size(), 7u);  // all painted again but the start tile
  EXPECT_EQ(w.Count(w.maze->curMap, "runBall"), 1);
}

TEST(MazeBoard, RestartDuringARollLeavesTheNewBallFreeToMove) {
  MazeWorld w;
  w.maze->levelDatas = {Level(5, 1, {2, 1, 1, 1, 1})};
  w.StartLevel(1);
  w.Swipe(Dir::Right);
  ASSERT_TRUE(w.maze->isMove);
  w.maze->RestartLevel();
  // The interrupted roll of 4 cells would have lasted 0.2 seconds. Waiting longer shows that
  // nothing left of it sets isMove or moves the new ball.
  w.app.StepSeconds(0.5f, kDt);
  EXPECT_FALSE(w.maze->isMove);
  w.Swipe(Dir::Right);
  w.WaitForRest();
  // The new ball began at (1, 1) and crossed the whole row.
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{5, 1}));
}

// One drag in pixels, whether it should move the ball, and the bordered cell where the ball must
// rest.
struct SwipeCase {
  const char* name;
  float dx, dy;
  bool moves;
  engine::Vec2 stop;
};

class MazeSwipe : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(MazeSwipe, ReadsTheDirectionAndTheThreshold) {
  const SwipeCase c = GetParam();
  MazeWorld w;
  // Plus-shaped: the ball in the middle of a 3 x 3 cross.
  w.maze->levelDatas = {Level(3, 3, {0, 1, 0, 1, 2, 1, 0, 1, 0})};
  w.StartLevel(1);
  w.DragBy(c.dx, c.dy);
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, c.stop) << c.name;
  // The click plays at the end of a move, so counting it tells a move from a drag that was
  // ignored.
  EXPECT_EQ(w.ItemClicks(), c.moves ? 1u : 0u) << c.name;
}

// The ball starts at (2, 2) with one free cell on each side, so each direction has its own stop.
// The drag must be longer than 50 pixels, and when both distances are equal the vertical one wins:
// (80, 80) goes up to (2, 1).
INSTANTIATE_TEST_SUITE_P(
    Swipes, MazeSwipe,
    ::testing::Values(SwipeCase{"exactly 50 px does nothing", 50, 0, false, {2, 2}},
                      SwipeCase{"51 px moves", 51, 0, true, {3, 2}},
                      SwipeCase{"left", -120, 10, true, {1, 2}},
                      SwipeCase{"up is y growing", 10, 120, true, {2, 1}},
                      SwipeCase{"down", -10, -120, true, {2, 3}},
                      SwipeCase{"a diagonal is vertical", 80, 80, true, {2, 1}},
                      SwipeCase{"a diagonal down is vertical", -80, -80, true, {2, 3}}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "51 px moves" becomes
      // "51_px_moves". The names must also stay distinct after this change.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(MazeBoard, ASwipeTowardsAnAdjacentWallDoesNothingAndIsSilent) {
  MazeWorld w;
  w.maze->levelDatas = {Level(3, 1, {2, 1, 1})};
  w.StartLevel(1);
  w.Swipe(Dir::Left);
  w.Swipe(Dir::Up);
  w.app.StepSeconds(0.3f, kDt);
  EXPECT_FALSE(w.maze->isMove);
  // An empty path starts no move, and the click and the vibration belong to the end of a move, so
  // neither happens.
  EXPECT_TRUE(w.maze->pointsList.empty());
  EXPECT_EQ(w.ItemClicks(), 0u);
  EXPECT_TRUE(Vibrations().empty());
}

TEST(MazeBoard, AMoveOfNCellsLastsNTimesFiftyMilliseconds) {
  for (int n : {1, 10}) {
    MazeWorld w;
    std::vector<int32_t> row(static_cast<size_t>(n + 1), 1);
    row[0] = 2;
    w.maze->levelDatas = {Level(n + 1, 1, row)};
    w.StartLevel(1);
    // Starting the move directly leaves out the frames of a swipe, so the time measured is that of
    // the roll alone.
    w.maze->CheckMovePath(Dir::Right);
    ASSERT_TRUE(w.maze->isMove);
    // The path holds the cells to enter, without the one the ball stands on.
    EXPECT_EQ(w.maze->pointsList.size(), static_cast<size_t>(n));
    const float started = w.app.Time();
    // Steps of one millisecond keep the overshoot small. The tolerance below allows about two of
    // them, against 0.05 seconds for a cell.
    ASSERT_TRUE(w.app.StepUntil([&] { return !w.maze->isMove; }, 1000, 0.001f));
    EXPECT_NEAR(w.app.Time() - started, n * 0.05f, 0.0021f) << n << " cells";
  }
}

TEST(MazeBoard, TheEndOfAMoveVibratesWhenSwitchedOnAndPlaysTheClick) {
  MazeWorld w;
  w.maze->levelDatas = {Level(3, 2, {2, 1, 1, 0, 0, 1})};
  w.StartLevel(1);
  w.Swipe(Dir::Right);
  w.WaitForRest();
  ASSERT_EQ(Vibrations(), (std::vector<int64_t>{150}));
  auto calls = bridge::java::JavaEnv::Get().CallsOf("vibrator");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].className, "com.vemora.tools.CommonUtils");
  ASSERT_EQ(calls[0].args.size(), 2u);
  EXPECT_EQ(calls[0].args[0].Describe(), "<android.content.Context>");
  // The duration must arrive as a 64-bit value, because the comparison covers the type along with
  // the number.
  EXPECT_EQ(calls[0].args[1], bridge::java::JavaValue(int64_t{150}));
  EXPECT_EQ(w.ItemClicks(), 1u);

  // Switching vibration off leaves the click in place: the next move adds a click but no
  // vibration.
  w.root->userData->vibratorState = 0;
  w.Swipe(Dir::Down);
  w.WaitForRest();
  EXPECT_EQ(Vibrations().size(), 1u);
  EXPECT_EQ(w.ItemClicks(), 2u);
}

TEST(MazeBoard, TwoFingersAMovingBallAndAnOpenPopupAreIgnored) {
  MazeWorld w;
  w.maze->levelDatas = {Level(4, 4, std::vector<int32_t>(16, 1))};
  w.maze->levelDatas[0].points[0] = 2;
  w.StartLevel(1);

  // Two fingers.
  w.app.GetInput().FingerDown(0, {100, 100});
  w.app.GetInput().FingerDown(1, {300, 300});
  w.app.Step(kDt);
  // The first finger travels 300 pixels, far beyond the threshold, so only the second finger can
  // be what holds the ball.
  w.app.GetInput().FingerMove(0, {400, 100});
  w.app.Step(kDt);
  w.app.GetInput().FingerUp(0, {400, 100});
  w.app.GetInput().FingerUp(1, {300, 300});
  w.app.Step(kDt);
  EXPECT_FALSE(w.maze->isMove);

  // A swipe while the ball moves.
  w.maze->CheckMovePath(Dir::Right);
  ASSERT_TRUE(w.maze->isMove);
  // The roll of 3 cells is still under way. The swipe is dropped and not kept for later, so the
  // ball ends in row 1.
  w.Swipe(Dir::Down);
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{4, 1}));

  // A popup over the game screen.
  w.main->AddCurrentPanel("tipsUI");
  EXPECT_FALSE(w.maze->isGamePause);
  w.Swipe(Dir::Down);
  w.app.StepSeconds(0.3f, kDt);
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{4, 1}));
  w.main->RemovePanel("tipsUI");
  EXPECT_TRUE(w.maze->isGamePause);
  // The same swipe as before now works, which shows that the open panel was what stopped it.
  w.Swipe(Dir::Down);
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{4, 4}));
}

// A drag is measured from where the last move was read and not from where the finger first came
// down.
TEST(MazeBoard, AContinuedDragGivesTheNextMoveAfterAnotherFiftyPixels) {
  MazeWorld w;
  w.maze->levelDatas = {Level(2, 2, {2, 1, 1, 1})};
  w.StartLevel(1);
  engine::Vec2 p{500, 900};
  auto& in = w.app.GetInput();
  in.FingerDown(0, p);
  w.app.Step(kDt);
  // After this move the start of the drag is (560, 900).
  in.FingerMove(0, {p.x + 60, p.y});  // first move: right
  w.app.Step(kDt);
  w.WaitForRest();
  in.FingerMove(0, {p.x + 60, p.y - 40});  // 40 px from the moved start: nothing yet
  w.app.Step(kDt);
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{2, 1}));
  // The earlier 40 pixels still count, since a drag too short to move the ball leaves the start in
  // place. Had it been reset there, this would be a drag of only 20 pixels.
  in.FingerMove(0, {p.x + 60, p.y - 60});  // 60 px: down
  w.app.Step(kDt);
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{2, 2}));
}

TEST(MazeBoard, TheLastTileMidSlideEndsTheLevelAtOnceAndOnlyOnce) {
  MazeWorld w;
  // A ring around a wall: R, D, L paint all but the left column; U paints (0,1) mid-slide.
  w.maze->levelDatas = {Level(3, 3, {2, 1, 1, 1, 0, 1, 1, 1, 1}), Small()};
  w.StartLevel(1);
  for (Dir d : {Dir::Right, Dir::Down, Dir::Left}) {
    w.Swipe(d);
    w.WaitForRest();
  }
  // Of the 7 tiles to paint, three moves of two cells each have painted 6.
  ASSERT_EQ(w.maze->floors.size(), 1u);
  // The path goes through (1, 2), the last unpainted tile, to the start corner, which is already
  // painted. The win therefore comes one cell before the ball stops.
  w.maze->CheckMovePath(Dir::Up);
  ASSERT_TRUE(w.app.StepUntil([&] { return w.root->levelManager->curLevel == 2; }, 200, kDt));
  EXPECT_TRUE(w.maze->isMove);  // still sliding towards the corner
  EXPECT_TRUE(w.maze->isFinishGame);
  EXPECT_FALSE(w.maze->trail->enabled);
  // Counted while the ball still slides, so that the click at the end of this slide can be told
  // apart.
  const size_t clicks = w.ItemClicks();
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{1, 1}));
  EXPECT_EQ(w.ItemClicks(), clicks + 1);  // the slide's own end still runs
  w.app.StepSeconds(1, kDt);
  EXPECT_EQ(w.root->levelManager->curLevel, 2);  // recognised once
  w.Swipe(Dir::Right);
  EXPECT_FALSE(w.maze->isMove);  // no swipes after the win
}

TEST(MazeBoard, PassingAPaintedTileChangesNothing) {
  MazeWorld w;
  w.maze->levelDatas = {Level(3, 2, {2, 1, 1, 0, 0, 1})};
  w.StartLevel(1);
  w.Swipe(Dir::Right);
  w.WaitForRest();
  w.Swipe(Dir::Left);
  w.WaitForRest();
  // The level has 4 open cells. The start and the two tiles of the first swipe are painted, and
  // rolling back over them takes nothing more off the list.
  EXPECT_EQ(w.maze->floors.size(), 1u);
  // Row 1 of the board: obstacle, start tile, ball, tile, tile, obstacle.
  engine::Object* painted = w.maze->curMap->Child(8);
  ASSERT_EQ(painted->Name(), "floor");
  // Child 8 is the tile at (2, 1), passed on the way out and again on the way back: 5 border
  // blocks of row 0 come first, then 3 objects of row 1. It must still carry the painted material.
  EXPECT_EQ(painted->GetComponent<Floor>()->mesh->material, w.maze->curFloorMat);
}

TEST(MazeBoard, BadLevelDataNeverReadsOutsideItsCodes) {
  MazeWorld w;
  w.maze->levelDatas = {
      Level(3, 3, {2, 1}),         // shorter than x * y: the rest are walls
      Level(-2, 4, {2, 1, 1, 1}),  // negative size
      Level(2, 2, {1, 1, 1, 1}),   // no start cell
  };
  w.root->levelManager->curLevel = 1;
  w.gameUI->LevelStart();
  w.app.StepSeconds(1.2f, kDt);
  // Only the two codes given become floors, and the seven absent ones are walls, so the swipe
  // below stops at (2, 1).
  EXPECT_EQ(w.Count(w.maze->curMap, "floor"), 2);
  w.Swipe(Dir::Right);
  w.WaitForRest();
  EXPECT_EQ(w.maze->curStayPoint, (engine::Vec2{2, 1}));

  for (int level : {2, 3}) {
    w.root->levelManager->curLevel = level;
    w.gameUI->LevelStart();
    // Long enough for the slide and the camera fit that follows it.
    w.app.StepSeconds(2.1f, kDt);
    // There is no ball to move on these boards, and asking for a path must still do no harm.
    w.maze->CheckMovePath(Dir::Down);
    w.app.StepSeconds(0.5f, kDt);
  }
  // The first level did have a ball, so the pointer must have been cleared and not left on an
  // object of an emptied board.
  EXPECT_EQ(w.maze->runBall, nullptr);
}

}  // namespace
