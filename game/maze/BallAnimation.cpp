/*
 * Compares the ball's local position with the previous frame's and plays the squash on the first
 * still frame after a moving one, so a ball that stays at rest is left alone.
 */
#include "game/maze/BallAnimation.h"

#include "engine/Object.h"
#include "engine/Tween.h"

void BallAnimation::Start() {
  last_ = GetObject().localPosition;
  rest_ = GetObject().localScale;
}

void BallAnimation::Update() {
  engine::Object& ball = GetObject();
  const engine::Vec3 p = ball.localPosition;
  const bool movingNow = !(p == last_);
  last_ = p;
  if (moving_ && !movingNow) {
    // Landed: flatten a little and spring back.
    engine::Vec3 rest = rest_;
    ball.localScale = {rest.x * 1.18f, rest.y * 0.8f, rest.z * 1.18f};
    engine::tw::Scale(ball, rest, 0.18f);
  }
  moving_ = movingNow;
}
