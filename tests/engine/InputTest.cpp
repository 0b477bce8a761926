/*
 * Checks how finger events are gathered between frames and turned into touches. FingerDown,
 * FingerMove, FingerUp and FingerCancel only queue a change; BeginFrame makes it visible through
 * TouchCount and GetTouch, so each expectation follows a BeginFrame.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"

namespace {

using engine::Input;
using engine::TouchPhase;

TEST(InputTest, OneTouchGoesThroughItsPhasesFrameByFrame) {
  Input in;
  in.FingerDown(0, {10, 20});
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);

  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);

  // Two moves within one frame merge: the last position counts, and the delta runs from the
  // previous frame's (10, 20) to (70, 25), which is (60, 5).
  in.FingerMove(0, {40, 20});
  in.FingerMove(0, {70, 25});
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).position, (engine::Vec2{70, 25}));
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (engine::Vec2{60, 5}));

  in.FingerUp(0, {70, 25});
  in.BeginFrame();
  // A lifted finger is still reported for one frame, so game code can see the end; the next
  // BeginFrame drops it.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTest, MovingToTheSamePlaceIsNotAMoveAndASecondFingerCounts) {
  Input in;
  in.FingerDown(0, {1, 1});
  in.BeginFrame();
  in.FingerMove(0, {1, 1});
  in.FingerDown(1, {5, 5});
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  in.FingerCancel(1);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Canceled);
}

}  // namespace
