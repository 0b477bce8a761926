/*
 * Drives values from a start to an end over time. The builders in tw read the start value when
 * called, wrap the interpolation in a callback and register the tween with an App's manager. The
 * manager's Step advances each tween, which passes eased progress to its callback and, at the end,
 * applies exactly 1 before running its completion.
 */
#include "engine/Tween.h"

#include <algorithm>

#include "engine/App.h"
#include "engine/Object.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutQuad:
      break;
  }
  return 1 - (1 - t) * (1 - t);
}

Tween::Tween(Object* target, float duration, Apply apply)
    : target_(target), duration_(std::max(0.f, duration)), apply_(std::move(apply)) {}

bool Tween::Step(float dt) {
  if (finished_) return false;
  elapsed_ += dt;
  // A zero duration finishes here on its first step, before the division below.
  if (elapsed_ >= duration_) {
    Finish();
    return false;
  }
  if (apply_) apply_(Evaluate(ease_, elapsed_ / duration_));
  return true;
}

void Tween::Finish() {
  if (finished_) return;
  // Set before the callbacks run, so a Kill or Step made from inside them returns at once.
  finished_ = true;
  elapsed_ = duration_;
  if (apply_) apply_(1.f);
  // The completion may start new tweens or kill this one; take it out first.
  if (auto fn = std::move(onComplete_)) fn();
}

void Tween::Kill(bool complete) {
  if (finished_) return;
  if (complete) {
    Finish();
  } else {
    finished_ = true;
    onComplete_ = nullptr;
  }
}

TweenPtr TweenManager::Add(TweenPtr tween) {
  tweens_.push_back(tween);
  return tween;
}

void TweenManager::Step(float dt) {
  // Tweens added by completions during this step start on the next frame.
  const size_t count = tweens_.size();
  // Walked by index because a completion may append and reallocate the vector.
  for (size_t i = 0; i < count; ++i) {
    TweenPtr t = tweens_[i];  // keep alive while its completion runs
    t->Step(dt);
  }
  std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive(); });
}

// Only marks tweens as finished; they stay in the list, and in Count, until the next Step erases
// them.
void TweenManager::KillTarget(const Object* target, bool complete) {
  for (size_t i = 0; i < tweens_.size(); ++i) {
    TweenPtr t = tweens_[i];
    if (t->Target() == target) t->Kill(complete);
  }
}

namespace tw {

namespace {
TweenPtr Make(Object* target, float duration, Tween::Apply apply) {
  App* app = target ? &target->GetApp() : App::Current();
  auto t = std::make_shared<Tween>(target, duration, std::move(apply));
  if (app) app->Tweens().Add(t);
  return t;
}
}  // namespace

TweenPtr MoveWorld(Object& obj, Vec3 to, float duration) {
  Vec3 from = obj.WorldPosition();
  Object* o = &obj;
  return Make(o, duration, [o, from, to](float k) { o->SetWorldPosition(Lerp(from, to, k)); });
}

TweenPtr MoveWorldX(Object& obj, float toX, float duration) {
  float from = obj.WorldPosition().x;
  Object* o = &obj;
  return Make(o, duration, [o, from, toX](float k) {
    // Read afresh each step, so changes others make to y and z survive.
    Vec3 p = o->WorldPosition();
    p.x = Lerp(from, toX, k);
    o->SetWorldPosition(p);
  });
}

TweenPtr MoveLocal(Object& obj, Vec3 to, float duration) {
  Vec3 from = obj.localPosition;
  Object* o = &obj;
  return Make(o, duration, [o, from, to](float k) { o->localPosition = Lerp(from, to, k); });
}

TweenPtr Scale(Object& obj, Vec3 to, float duration) {
  Vec3 from = obj.localScale;
  Object* o = &obj;
  return Make(o, duration, [o, from, to](float k) { o->localScale = Lerp(from, to, k); });
}

TweenPtr Float(Object* target, std::function<float()> getter, std::function<void(float)> setter,
               float to, float duration) {
  float from = getter ? getter() : 0.f;
  return Make(target, duration, [from, to, setter = std::move(setter)](float k) {
    if (setter) setter(Lerp(from, to, k));
  });
}

}  // namespace tw

}  // namespace engine
