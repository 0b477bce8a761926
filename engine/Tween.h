// Tweens: a value driven from its start to an end value over a time, on the game clock.
// Moves (world or local, whole or one axis), scales, and any float through a getter and setter
// (camera field of view, opacity, an anchored x). Default easing is out-quad.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Object;

enum class Ease { OutQuad, Linear, InQuad, InOutQuad };

float Evaluate(Ease ease, float t);

class Tween {
 public:
  // Called each step with the eased progress 0..1.
  using Apply = std::function<void(float)>;

  Tween(Object* target, float duration, Apply apply);

  Tween& SetEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  Tween& OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  // Stops the tween; with complete the value jumps to its end and OnComplete runs.
  void Kill(bool complete = false);

  bool IsActive() const { return !finished_; }
  Object* Target() const { return target_; }
  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }

  // Advances by dt; returns false once finished.
  bool Step(float dt);

 private:
  void Finish();

  Object* target_;
  float duration_;
  float elapsed_ = 0;
  Ease ease_ = Ease::OutQuad;
  Apply apply_;
  std::function<void()> onComplete_;
  bool finished_ = false;
};

using TweenPtr = std::shared_ptr<Tween>;

// Owns the running tweens; the App steps it once a frame after the routines.
class TweenManager {
 public:
  TweenPtr Add(TweenPtr tween);
  void Step(float dt);
  // Kills every tween on the target (with or without completing them).
  void KillTarget(const Object* target, bool complete = false);
  size_t Count() const { return tweens_.size(); }
  void Clear() { tweens_.clear(); }

 private:
  std::vector<TweenPtr> tweens_;
};

// The tween builders, in the style of the game's tweening facility.
namespace tw {
TweenPtr MoveWorld(Object& obj, Vec3 to, float duration);
TweenPtr MoveWorldX(Object& obj, float toX, float duration);
TweenPtr MoveLocal(Object& obj, Vec3 to, float duration);
TweenPtr Scale(Object& obj, Vec3 to, float duration);
// A float from getter() to `to`; target (may be null) ties the tween's life to an object.
TweenPtr Float(Object* target, std::function<float()> getter, std::function<void(float)> setter,
               float to, float duration);
}  // namespace tw

}  // namespace engine
