/*
 * Plays a burst of coupons that fly outward, slow down and are then drawn to a target.
 * CreateCouponBurst builds the coupons and starts their clocks, and Update moves them each frame
 * in two passes, first the outward drift and then the pull. A coupon is switched off when it
 * arrives or its lifetime ends; once none is alive, the whole burst is pooled or destroyed.
 * Restart sets the same coupons going again.
 */
#include "game/maze/ParticleTarget.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/app/EffectPools.h"

namespace {

constexpr int kCoupons = 12;
// The outward burst slows down by this factor per second.
constexpr float kBurstDrag = 0.04f;

// In canvas space; an object without a RectTransform counts as being at (0, 0).
engine::Vec2 CanvasCentre(const engine::Object& obj) {
  const auto* rt = obj.GetComponent<engine::ui::RectTransform>();
  return rt ? rt->WorldRect().Center() : engine::Vec2{};
}

}  // namespace

void ParticleTarget::AddParticle(engine::Object* coupon, engine::Vec2 velocity) {
  particles.push_back({coupon, velocity, GetApp().Time(), true});
}

size_t ParticleTarget::AliveCount() const {
  return static_cast<size_t>(
      std::count_if(particles.begin(), particles.end(), [](const Particle& p) { return p.alive; }));
}

void ParticleTarget::Update() {
  const float now = GetApp().Time();
  const float dt = GetApp().DeltaTime();
  // The burst's placement once a frame: each coupon under it is placed in it, not from the
  // canvas down again.
  const engine::ui::Placement burst = engine::ui::PlacementOf(GetObject());
  const engine::Vec2 scale = burst.scale;
  const auto centreOf = [&](const engine::Object& coupon, const engine::ui::RectTransform& rt) {
    return coupon.Parent() == &GetObject() ? rt.PlaceIn(burst).World().Center()
                                           : rt.WorldRect().Center();
  };
  // The burst: coupons spread out and slow down.
  const float drag = std::pow(kBurstDrag, dt);
  for (Particle& p : particles) {
    if (!p.alive || !p.obj) continue;
    auto* rt = p.obj->GetComponent<engine::ui::RectTransform>();
    if (!rt) continue;
    // Age is checked before any movement and whether or not there is a target, so a burst without
    // one still ends.
    if (now - p.appearance >= lifetime) {
      p.alive = false;
      p.obj->SetActive(false);
      continue;
    }
    // Drag is kBurstDrag raised to the frame time, which keeps the slowdown independent of frame
    // rate: two half-second frames give 0.2 * 0.2 = 0.04, the same as one full second.
    p.velocity = {p.velocity.x * drag, p.velocity.y * drag};
    rt->anchoredPosition.x += p.velocity.x * dt;
    rt->anchoredPosition.y += p.velocity.y * dt;
  }
  if (!target) {
    if (!warned_) spdlog::error("NO target!!!!");
    warned_ = true;
  } else {
    const engine::Vec2 goal = CanvasCentre(*target);
    for (Particle& p : particles) {
      if (!p.alive || !p.obj) continue;
      auto* rt = p.obj->GetComponent<engine::ui::RectTransform>();
      if (!rt) continue;
      // The share of the remaining gap to close in this frame, not of the whole flight. It grows
      // with age, so the pull speeds up: with speed 2, a coupon 0.1 s past its delay covers 20% of
      // what is left.
      const float t = std::clamp((now - p.appearance - delaytime) * speed, 0.f, 1.f);
      if (t <= 0) continue;
      const engine::Vec2 at = centreOf(*p.obj, *rt);
      const engine::Vec2 gap{goal.x - at.x, goal.y - at.y};
      // The gap is in canvas units but anchoredPosition is in the burst's own, hence the division:
      // a gap of 100 with t 0.2 and scale 2 moves the coupon by 10. A zero scale would divide by
      // zero.
      if (scale.x != 0 && scale.y != 0) {
        rt->anchoredPosition.x += gap.x * t / scale.x;
        rt->anchoredPosition.y += gap.y * t / scale.y;
      }
      // Ends the outward drift, so the first pass no longer pushes against the pull.
      p.velocity = {0, 0};
      // What remains after this step, worked out without placing the coupon again.
      const engine::Vec2 left{gap.x * (1 - t), gap.y * (1 - t)};
      if (std::hypot(left.x, left.y) < kArriveDistance) {
        p.alive = false;
        p.obj->SetActive(false);
      }
    }
  }
  // A burst that has not been given coupons yet also has none alive, so the empty list is ruled
  // out first.
  if (!particles.empty() && AliveCount() == 0) {
    // Played out: kept for the next burst when the start-up made its pools, else removed.
    if (EffectPools::inst)
      EffectPools::inst->Give(kCouponBurst, &GetObject());
    else
      GetApp().Destroy(&GetObject());
  }
}

namespace {
// A coupon's flight out of the burst: the i-th of the circle, somewhat off its place.
engine::Vec2 OutwardVelocity(engine::App& app, int i) {
  // Slots are 30 degrees apart and the offset is at most 0.6 of a slot: coupon 3 leaves between 90
  // and 108 degrees, short of coupon 4's 120.
  const float angle = 2 * std::numbers::pi_v<float> *
                      (static_cast<float>(i) + app.Rand().Range(0.f, 0.6f)) / kCoupons;
  const float v = app.Rand().Range(380.f, 720.f);
  return {std::cos(angle) * v, std::sin(angle) * v};
}
}  // namespace

// Coupons get a new direction and clock and return to the burst's origin, but keep the size they
// were created with.
void ParticleTarget::Restart() {
  engine::App& app = GetApp();
  int i = 0;
  for (Particle& p : particles) {
    p.velocity = OutwardVelocity(app, i++);
    p.appearance = app.Time();
    p.alive = true;
    if (!p.obj) continue;
    p.obj->SetActive(true);
    if (auto* rt = p.obj->GetComponent<engine::ui::RectTransform>()) rt->anchoredPosition = {0, 0};
  }
  warned_ = false;
}

// Leaves the target for the caller to set; while it is null, the coupons only spread out and
// expire.
engine::Object* ParticleTarget::CreateCouponBurst(engine::Object* parent) {
  engine::App& app = parent->GetApp();
  engine::Object* burst = app.CreateObject("couponEffect", parent);
  auto& rt = burst->AddComponent<engine::ui::RectTransform>();
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.sizeDelta = {8, 8};
  auto& effect = burst->AddComponent<ParticleTarget>();
  for (int i = 0; i < kCoupons; ++i) {
    engine::Object* coupon = app.CreateObject("coupon", burst);
    auto& crt = coupon->AddComponent<engine::ui::RectTransform>();
    const float size = app.Rand().Range(64.f, 92.f);
    crt.sizeDelta = {size, size};
    auto& img = coupon->AddComponent<engine::ui::Image>();
    img.raycastTarget = false;
    img.SetSprite("coin");
    effect.AddParticle(coupon, OutwardVelocity(app, i));
  }
  return burst;
}
