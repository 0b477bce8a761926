// The coupon burst of the fly effect: coupons that burst out of a point and, from delaytime
// seconds after they appeared, are pulled every frame towards a target element, each moving by
// the fraction t = clamp((now − appearance − delaytime) × speed, 0, 1) of its remaining distance.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Object;
}

class ParticleTarget : public engine::Component {
 public:
  engine::Object* target = nullptr;
  float delaytime = 1.5f;
  float speed = 0.3f;
  // Seconds a coupon lives at most; the burst removes itself once every coupon is gone.
  float lifetime = 6.f;
  // A coupon closer than this to the target (interface units) has arrived and disappears.
  static constexpr float kArriveDistance = 12.f;

  struct Particle {
    engine::Object* obj = nullptr;
    engine::Vec2 velocity;
    float appearance = 0;
    bool alive = true;
  };
  std::vector<Particle> particles;

  void Update() override;

  // Adds a coupon at the burst's centre flying out with that velocity (units per second).
  void AddParticle(engine::Object* coupon, engine::Vec2 velocity);
  size_t AliveCount() const;

  // The effect template: a burst of coupons with this component, under parent.
  static engine::Object* CreateCouponBurst(engine::Object* parent);
  // The kind of the burst in the effect pools.
  static constexpr const char* kCouponBurst = "couponEffect";
  // A burst taken again from the effect pools: every coupon back at the centre, flying out anew.
  void Restart();

 private:
  bool warned_ = false;
};
