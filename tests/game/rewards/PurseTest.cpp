// The wallet on the shipped layout against a scripted game server: the tiers' texts, progress and
// counts, the tier button's rules and tip, opening and closing, the rules and the records
// buttons, and the road from a tier through the captcha (or straight) to the withdrawal request.
#include <gtest/gtest.h>

#include <algorithm>

#include "PurseWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerTarget.h"
#include "game/ads/CVemora.h"
#include "game/app/TipsUI.h"

namespace {

using purse_test::Captcha;
using purse_test::Json;
using purse_test::PurseWorld;
using purse_test::Tier;

TEST(Purse, TierItemsShowTheirAmountCostAndLimit) {
  struct Case {
    double yuan;
    int dayLimit, lifeLimit;
    const char* amount;
    const char* cost;
    const char* condition;  // null: no badge
  };
  const Case cases[] = {
      {0.3, 1, 1, "0.3元", "消耗3000红包券", "剩余1次"},
      {1, 0, 0, "1元", "消耗10000红包券", nullptr},
      {0.5, 0, 3, "0.5元", "消耗5000红包券", "剩余3次"},
      // Single precision: 0.7 yuan is 7000 coupons, not 6999.
      {0.7, 2, 5, "0.7元", "消耗7000红包券", "剩余2次"},
      {50, 1, 0, "50元", "消耗500000红包券", "剩余1次"},
  };
  PurseWorld w;
  Json tiers = Json::array();
  for (const Case& c : cases)
    tiers.push_back(Tier("t" + std::to_string(tiers.size()), c.yuan, c.dayLimit, c.lifeLimit));
  w.Tiers(tiers);
  w.purse->InitMyPurseUI();
  ASSERT_EQ(w.purse->amountItems.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(w.Label(w.ItemPath(i, "amountText")), c.amount);
    EXPECT_EQ(w.Label(w.ItemPath(i, "needConsumeCoinsNumText")), c.cost);
    EXPECT_EQ(w.Shown(w.ItemPath(i, "conditionIcon")), c.condition != nullptr);
    if (c.condition) EXPECT_EQ(w.Label(w.ItemPath(i, "conditionText")), c.condition);
    EXPECT_EQ(w.Item(i).record.sequence, static_cast<int32_t>(i + 1));
  }
  // Each item asks for its withdrawals left, by its code.
  ASSERT_TRUE(w.Settle());
  std::vector<std::string> asked;
  for (const auto& r : w.server->Requests("/account/withdraw/times"))
    asked.push_back(r.params.at("withdrawCode"));
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4"}));
  EXPECT_EQ(w.Label(w.ItemPath(1, "conditionText")), "剩余1次");
  EXPECT_TRUE(w.Shown(w.ItemPath(1, "conditionIcon")));
}

TEST(Purse, ProgressFollowsTheCashAndANotEnoughTierAnswersWithTheTip) {
  struct Case {
    int coins;
    const char* percent;
    float fill;
    bool enough;
  };
  const Case cases[] = {
      {1500, "50.00%", 0.5f, false}, {2999, "99.97%", 0.9997f, false}, {3000, "100.00%", 1.f, true},
      {8651, "100.00%", 1.f, true},  {0, "0.00%", 0.f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    PurseWorld w;
    w.OpenWithSmallTier(c.coins);
    EXPECT_EQ(w.Label(w.ItemPath(0, "progressText")), c.percent);
    EXPECT_NEAR(w.Get<engine::ui::Image>(w.ItemPath(0, "curProg"))->fillAmount, c.fill, 1e-4);
    EXPECT_EQ(w.Item(0).isEnough, c.enough);
    w.Tap(w.ItemPath(0));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), c.enough ? 1u : 0u);
    EXPECT_EQ(w.Shown("noMoneyTips"), !c.enough);
    if (!c.enough) EXPECT_EQ(w.Label("tipsText"), "余额不足,无法提现!");
    EXPECT_EQ(w.purse->curChooseWithdrawRecords.has_value(), c.enough);
  }
}

TEST(Purse, TheTipStaysTwoSecondsFadesInHalfASecondAndIsNotRestartedWhileShown) {
  PurseWorld w;
  w.Tiers(Json::array({Tier("w0030", 0.3, 1, 1), Tier("w0100", 1, 1, 0)}));
  w.Balance(5000);
  w.Open();
  w.Tap(w.ItemPath(1));
  EXPECT_TRUE(w.Shown("noMoneyTips"));
  EXPECT_FLOAT_EQ(w.purse->tipsAlpha, 1);
  w.app.StepSeconds(1.5f);
  // A second press while it shows changes nothing, not even its time.
  w.purse->OnClickTier(w.Item(1));
  w.app.StepSeconds(0.6f);
  EXPECT_LT(w.purse->tipsAlpha, 1);
  EXPECT_GT(w.purse->tipsAlpha, 0);
  w.app.StepSeconds(0.5f);
  EXPECT_FALSE(w.Shown("noMoneyTips"));
  EXPECT_FALSE(w.purse->isTipsShow);
  // A tier with nothing left today answers with its own tip.
  w.Item(0).hasTimes = false;
  w.purse->OnClickTier(w.Item(0));
  EXPECT_EQ(w.Label("tipsText"), "当日次数不够");
  EXPECT_FALSE(w.purse->curChooseWithdrawRecords);
}

TEST(Purse, ATierWithNothingLeftIsGreyedAndComesBackWhenItsCountDoes) {
  PurseWorld w;
  w.server->Answer("/account/withdraw/times", 6000, Json{{"dayTimes", 0}, {"lifeTimes", 0}});
  w.OpenWithSmallTier(4000);
  auto* button = w.Get<engine::ui::Button>(w.ItemPath(0));
  EXPECT_EQ(w.Label(w.ItemPath(0, "conditionText")), "剩余0次");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(w.Get<engine::ui::Image>(w.ItemPath(0, "withdrawImg"))->SpriteName(), "canotGet");
  w.Tap(w.ItemPath(0));
  ASSERT_TRUE(w.Settle());
  EXPECT_TRUE(w.server->Requests("/user/getCaptchaValue").empty());

  // The next day the count is back; opening the wallet again asks and the tier is usable.
  w.Tap("purseUI/closeBtn");
  w.server->Answer("/account/withdraw/times", 6000, Json{{"dayTimes", 1}, {"lifeTimes", 1}});
  w.Open();
  EXPECT_EQ(w.purse->amountItems.size(), 1u) << "the items are made once";
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(w.Get<engine::ui::Image>(w.ItemPath(0, "withdrawImg"))->SpriteName(), "canGet");
  EXPECT_EQ(w.Label(w.ItemPath(0, "conditionText")), "剩余1次");
  w.Tap(w.ItemPath(0));
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), 1u);
}

TEST(Purse, OpeningAndClosingRegisterThePlaceTheBannerAndThePanel) {
  PurseWorld w;
  w.Tiers(Json::array({Tier("w0030", 0.3, 1, 1)}));
  w.Balance(12345);
  w.ClearRecords();
  w.Open();
  EXPECT_TRUE(w.Registered("purseUI"));
  EXPECT_TRUE(w.InPlaces("withdraw"));
  EXPECT_EQ(w.JavaCallCount("showBanner"), 1u);
  EXPECT_EQ(w.Label("curRedNumText"), "12345");
  EXPECT_EQ(w.Label("purseUI/balanceCard/amountText"), "约1.23元");

  // The rules open over the wallet and close with their button.
  w.Tap("ruleBtn");
  EXPECT_TRUE(w.Shown("needToKnowObj"));
  w.Tap("ruleCloseBtn");
  EXPECT_FALSE(w.Shown("needToKnowObj"));
  // The records open over it (the busy overlay holds taps until their page is in).
  w.Tap("recordBtn");
  EXPECT_TRUE(w.Registered("withdrawsUI"));
  ASSERT_TRUE(w.Settle());
  w.Tap("withdrawsUI/closeBtn");
  EXPECT_FALSE(w.Registered("withdrawsUI"));

  w.Tap("purseUI/closeBtn");
  EXPECT_FALSE(w.Shown("purseUI"));
  EXPECT_FALSE(w.Registered("purseUI"));
  EXPECT_FALSE(w.InPlaces("withdraw"));
  EXPECT_EQ(w.JavaCallCount("hideBanner"), 1u);
  EXPECT_EQ(w.EventCount("withdraw_close"), 1u);
}

TEST(Purse, EveryAccountReplyRedrawsTheBalanceAndTheBars) {
  PurseWorld w;
  w.OpenWithSmallTier(1500);
  EXPECT_EQ(w.Label(w.ItemPath(0, "progressText")), "50.00%");
  w.Balance(600);
  EXPECT_EQ(w.Label("curRedNumText"), "600");
  EXPECT_EQ(w.Label("purseUI/balanceCard/amountText"), "约0.06元");
  EXPECT_EQ(w.Label(w.ItemPath(0, "progressText")), "20.00%");
}

TEST(Purse, ATierGoesThroughThePassedCaptchaToTheWithdrawal) {
  PurseWorld w;
  w.OpenWithSmallTier(4000);
  w.server->Answer("/user/getCaptchaValue", 6000, Captcha("0.5"));
  w.Tap(w.ItemPath(0));
  ASSERT_TRUE(w.StepUntil([&] { return w.captcha->visible; }));
  ASSERT_TRUE(w.Settle());
  w.DragTo(0.5f);
  ASSERT_TRUE(w.Settle());
  const auto checks = w.server->Requests("/user/checkCaptchaValue");
  ASSERT_EQ(checks.size(), 1u);
  const auto creates = w.server->Requests("/account/withdraw/create");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].params.at("withdrawCode"), "w0030");
  // The answer that passed travels with the withdrawal, once.
  EXPECT_EQ(creates[0].params.at("captchaValue"), checks[0].params.at("captchaValue"));
  EXPECT_TRUE(w.net->realKey.empty());
  EXPECT_EQ(w.Tip(), "恭喜,提现成功!");
  EXPECT_FALSE(w.purse->curChooseWithdrawRecords);
  EXPECT_EQ(w.EventCount("picture_success"), 1u);
}

TEST(Purse, WithoutACaptchaAskedForTheWithdrawalGoesStraightOn) {
  PurseWorld w;
  w.OpenWithSmallTier(4000);
  w.server->Answer("/user/getCaptchaValue", 6000, Json{{"captchaValue", ""}, {"needCheck", 0}});
  w.Tap(w.ItemPath(0));
  ASSERT_TRUE(w.Settle());
  EXPECT_FALSE(w.captcha->visible);
  EXPECT_FALSE(w.Registered("verificationUI"));
  const auto creates = w.server->Requests("/account/withdraw/create");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].params.count("captchaValue"), 0u);
}

TEST(Purse, ARefusedWithdrawalShowsTheServersReasonAndKeepsTheTier) {
  PurseWorld w;
  w.OpenWithSmallTier(4000);
  w.server->Answer("/user/getCaptchaValue", 6000, Json{{"captchaValue", ""}, {"needCheck", 0}});
  w.server->Answer("/account/withdraw/create", 7000, nullptr);
  w.Tap(w.ItemPath(0));
  ASSERT_TRUE(w.Settle());
  // The scripted server's refusal says "fail".
  EXPECT_EQ(w.Tip(), "fail");
  EXPECT_TRUE(w.purse->curChooseWithdrawRecords);
  EXPECT_EQ(w.Label("curRedNumText"), "4000");
}

// The names of the controls shown below the panel whose rectangles reach below a height of
// the canvas.
void ControlsBelow(const engine::Object& obj, float y, std::vector<std::string>& out) {
  if (!obj.ActiveSelf()) return;
  for (const auto& c : obj.Components())
    if (dynamic_cast<const engine::ui::PointerTarget*>(c.get()))
      if (auto* rt = obj.GetComponent<engine::ui::RectTransform>(); rt && rt->WorldRect().y < y)
        out.push_back(obj.Name());
  obj.ForEachChild([&](const engine::Object& child) { ControlsBelow(child, y, out); });
}

TEST(Purse, NoControlOfTheWalletItsRecordsOrTheCaptchaLiesWhereTheNativeAdShows) {
  // The native ad covers the bottom of the screen (its share of the height is the ad
  // controller's), on phones of 9:16 and taller.
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{720, 1560}, std::pair{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    PurseWorld w;
    w.app.SetScreenSize(width, height);
    w.main->init();
    w.Tiers(Json::array({Tier("a", 0.3, 1, 1), Tier("b", 0.5, 1, 3), Tier("c", 1, 1, 0),
                         Tier("d", 5, 1, 0), Tier("e", 10, 1, 0), Tier("f", 20, 1, 0),
                         Tier("g", 50, 1, 0), Tier("h", 100, 1, 0), Tier("i", 200, 1, 0)}));
    w.Open();
    w.purse->OnClickRules();
    w.records->InitWithdrawalsUI();
    w.ShowCaptcha("0.5");
    w.app.Step(purse_test::kDt);
    const float nativeTop = w.vemora->NativeHeightFraction() * w.Canvas().Size().y;
    for (const char* panel : {"purseUI", "withdrawsUI", "verificationUI"}) {
      std::vector<std::string> covered;
      ControlsBelow(*w.Element(panel), nativeTop, covered);
      EXPECT_TRUE(covered.empty()) << panel << ": " << testing::PrintToString(covered);
    }
  }
}

}  // namespace
