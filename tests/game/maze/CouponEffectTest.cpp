// The coupon fly effect: two bursts from the packet's coupon line, one to the balance and one
// to the piggy-bank button, pulled in after their delay; the packet-fly sound half a second in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "LevelWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/app/EffectPools.h"
#include "game/maze/ParticleTarget.h"

namespace {

using level_test::kDt;
using level_test::LevelWorld;

std::vector<ParticleTarget*> Bursts(engine::Object& root) {
  std::vector<ParticleTarget*> out;
  if (auto* p = root.GetComponent<ParticleTarget>(); p && !root.IsDestroyed()) out.push_back(p);
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    auto more = Bursts(*root.Child(i));
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

engine::Vec2 Centre(engine::Object* o) {
  return o->GetComponent<engine::ui::RectTransform>()->WorldRect().Center();
}

float Distance(engine::Vec2 a, engine::Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

size_t PacketFlySounds(LevelWorld& w) {
  size_t n = 0;
  for (const auto& p : w.app.Audio().History())
    if (p.clip == "packetFly") ++n;
  return n;
}

TEST(CouponEffect, CouponsFlyToTheBalanceAndThePiggyBank) {
  struct Case {
    bool levelSelect;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelSelect ? "level select" : "in the level");
    LevelWorld w;
    w.record->isNewUser = !c.levelSelect;
    w.game->InitGameUI(true);
    w.app.Step(kDt);
    if (c.levelSelect)
      w.select->ShowRedPacketEffect();
    else
      w.game->ShowRedPacketEffect();
    auto bursts = Bursts(*w.ui);
    ASSERT_EQ(bursts.size(), 2u);
    engine::Object* balance = c.levelSelect ? w.select->effectTarget : w.game->effectTarget;
    engine::Object* piggy =
        c.levelSelect ? &w.select->piggyBankBtn->GetObject() : &w.game->piggyBankBtn->GetObject();
    EXPECT_EQ(bursts[0]->target, balance);
    EXPECT_EQ(bursts[0]->GetObject().Parent(), balance->Parent());
    EXPECT_EQ(bursts[1]->target, piggy);
    EXPECT_EQ(bursts[1]->GetObject().Parent(), piggy);
    // Both start at the middle of the screen across.
    for (ParticleTarget* b : bursts)
      EXPECT_NEAR(Centre(&b->GetObject()).x, w.Canvas().Size().x / 2, 2);
    ParticleTarget* toBalance = bursts[0];
    const float startGap = Distance(Centre(toBalance->particles[0].obj), Centre(balance));
    // The sound follows after half a second.
    w.app.StepSeconds(0.45f, kDt);
    EXPECT_EQ(PacketFlySounds(w), 0u);
    w.app.StepSeconds(0.1f, kDt);
    EXPECT_EQ(PacketFlySounds(w), 1u);
    // Before the delay the coupons burst out; they are not pulled in.
    w.app.StepSeconds(0.8f, kDt);
    EXPECT_GT(Distance(Centre(toBalance->particles[0].obj), Centre(balance)), startGap * 0.6f);
    EXPECT_EQ(toBalance->AliveCount(), toBalance->particles.size());
    // After it they arrive, and the bursts clear themselves away.
    w.app.StepSeconds(2.5f, kDt);
    EXPECT_TRUE(Bursts(*w.ui).empty());
  }
}

// With the start-up's pools, played-out bursts are kept and the next effect flies them again.
TEST(CouponEffect, TheNextEffectFliesTheBurstsOfTheLastAgain) {
  LevelWorld w;
  EffectPools& pools = w.app.Find("gameRoot")->AddComponent<EffectPools>();
  w.record->isNewUser = true;
  w.game->InitGameUI(true);
  w.app.Step(kDt);
  w.game->ShowRedPacketEffect();
  const auto first = Bursts(*w.ui);
  ASSERT_EQ(first.size(), 2u);
  w.app.StepSeconds(4, kDt);
  EXPECT_TRUE(Bursts(*w.ui).empty());
  EXPECT_EQ(pools.Kept(ParticleTarget::kCouponBurst), 2u);
  w.game->ShowRedPacketEffect();
  const auto second = Bursts(*w.ui);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(pools.Kept(ParticleTarget::kCouponBurst), 0u);
  for (ParticleTarget* b : second) {
    EXPECT_NE(std::find(first.begin(), first.end(), b), first.end());
    EXPECT_EQ(b->AliveCount(), b->particles.size());
  }
  // They fly out from the middle and arrive again.
  EXPECT_NEAR(Centre(&second[0]->GetObject()).x, w.Canvas().Size().x / 2, 2);
  w.app.StepSeconds(4, kDt);
  EXPECT_TRUE(Bursts(*w.ui).empty());
  EXPECT_EQ(pools.Kept(ParticleTarget::kCouponBurst), 2u);
}

TEST(CouponEffect, PullIsTheFractionOfTheRemainingDistance) {
  LevelWorld w;
  w.Element("gameUI")->SetActive(true);
  engine::Object* target = w.Element("mainGameUi/effectTarget");
  engine::Object* burst = ParticleTarget::CreateCouponBurst(target->Parent());
  auto* pull = burst->GetComponent<ParticleTarget>();
  pull->target = target;
  pull->delaytime = 2;
  pull->speed = 0.3f;
  for (auto& p : pull->particles) p.velocity = {0, 0};
  engine::Object* coupon = pull->particles[0].obj;
  const float start = Distance(Centre(coupon), Centre(target));
  // Nothing moves before the delay.
  w.app.StepSeconds(1.9f, kDt);
  EXPECT_NEAR(Distance(Centre(coupon), Centre(target)), start, 0.5f);
  // Each frame a coupon covers the fraction t of what is left, t growing with the time past the
  // delay: a tenth of a second past it, 3 % of the way in one frame.
  w.app.StepSeconds(0.2f - kDt, kDt);
  const float before = Distance(Centre(coupon), Centre(target));
  ASSERT_GT(before, 20);
  w.app.Step(kDt);
  const float t = (w.app.Time() - pull->particles[0].appearance - 2) * 0.3f;
  EXPECT_NEAR(t, 0.03f, 0.006f);
  EXPECT_NEAR(Distance(Centre(coupon), Centre(target)), before * (1 - t), before * 0.002f + 0.5f);
}

TEST(CouponEffect, WithoutATargetTheCouponsStayAndItSaysSo) {
  LevelWorld w;
  w.Element("gameUI")->SetActive(true);
  engine::Object* parent = w.Element("mainGameUi");
  engine::Object* burst = ParticleTarget::CreateCouponBurst(parent);
  auto* pull = burst->GetComponent<ParticleTarget>();
  for (auto& p : pull->particles) p.velocity = {0, 0};
  const engine::Vec2 at = Centre(pull->particles[0].obj);
  w.app.StepSeconds(3, kDt);
  EXPECT_TRUE(w.log->Contains("NO target!!!!"));
  EXPECT_NEAR(Centre(pull->particles[0].obj).x, at.x, 0.01f);
  EXPECT_NEAR(Centre(pull->particles[0].obj).y, at.y, 0.01f);
}

}  // namespace
