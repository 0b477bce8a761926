// The wallet, the captcha in the middle of a drag, a page of withdrawal records and the success
// popup rendered offscreen (build/test-output/purse_*.png) for a person to look at, with checks
// that their main parts are drawn where the layout puts them.
#include <gtest/gtest.h>

#include <algorithm>

#include "PurseWorld.h"
#include "support/ScreenShapes.h"
#include "support/ScreenshotTest.h"

namespace {

using purse_test::Json;
using purse_test::PurseWorld;
using purse_test::Tier;
using testing_support::Rgba;

const Json kTiers =
    Json::array({Tier("w0030", 0.3, 1, 1), Tier("w0050", 0.5, 1, 3), Tier("w0100", 1, 1, 0),
                 Tier("w0500", 5, 1, 0), Tier("w1000", 10, 1, 0), Tier("w2000", 20, 1, 0),
                 Tier("w5000", 50, 1, 0)});

class PurseScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Red(Rgba c) { return c.r > 170 && c.g < 90 && c.b < 90; }
  static bool Gold(Rgba c) { return c.r > 220 && c.g > 170 && c.b < 120; }
  static bool Orange(Rgba c) { return c.r > 220 && c.g > 90 && c.g < 200 && c.b < 90; }
  static bool Grey(Rgba c) {
    return c.r > 150 && c.r < 235 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 20;
  }
  static bool Dark(Rgba c) { return c.r < 120 && c.g < 120 && c.b < 120; }
  static bool Light(Rgba c) { return c.r > 230 && c.g > 230 && c.b > 230; }
  // The middle of a box (a third of it cut from each side), and its mean brightness.
  static Box Middle(Box b) {
    const int dx = (b[2] - b[0]) / 3, dy = (b[3] - b[1]) / 3;
    return {b[0] + dx, b[1] + dy, b[2] - dx, b[3] - dy};
  }
  static double MeanLuma(const testing_support::PngImage& png, Box b) {
    double sum = 0;
    const int n = Count(png, b, [&](Rgba c) {
      sum += c.Luma();
      return true;
    });
    return n > 0 ? sum / n : 0;
  }
};

TEST_F(PurseScreenshot, TheWalletShowsTheBalanceOnARedEnvelopeAndTheTiersWithTheirBars) {
  PurseWorld w;
  w.Tiers(kTiers);
  w.Balance(8651);
  w.Open();
  // The second tier is used up for today.
  w.Item(1).RefreshWithdrawTimes(0);
  auto png = w.Shoot("purse_wallet.png");
  ASSERT_TRUE(png);
  const auto card = w.Box("balanceCard");
  EXPECT_GT(Count(*png, card, Red), Area(card) / 3);
  EXPECT_GT(Count(*png, w.Box("curRedNumText"), Gold), 800);
  EXPECT_GT(Count(*png, w.Box("seal"), Gold), Area(w.Box("seal")) / 4);
  // Every tier's card, bar and badge is drawn: an orange badge, a grey one where none is left.
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(Count(*png, w.Box(w.ItemPath(i, "progressBar")), Orange), 0);
    const auto badge = w.Box(w.ItemPath(i, "conditionIcon"));
    EXPECT_GT(Count(*png, badge, i == 1 ? Grey : Orange), Area(badge) / 3);
  }
  EXPECT_GT(Count(*png, w.Box(w.ItemPath(0, "curProg")), Orange),
            Area(w.Box(w.ItemPath(0, "curProg"))) / 2);
}

TEST_F(PurseScreenshot, TheRulesOpenOverTheDimmedWalletInReadableLines) {
  PurseWorld w;
  w.Tiers(kTiers);
  w.Open();
  w.Tap("ruleBtn");
  auto png = w.Shoot("purse_rules.png");
  ASSERT_TRUE(png);
  const auto text = w.Box("ruleText");
  EXPECT_GT(Count(*png, text, Dark), Area(text) / 40);
  // Six rules, each on a line or two, all inside the panel above its button.
  const std::string rules = w.Label("ruleText");
  EXPECT_EQ(std::count(rules.begin(), rules.end(), '\n'), 5);
  EXPECT_GT(Count(*png, w.Box("ruleCloseBtn"), Orange), Area(w.Box("ruleCloseBtn")) / 2);
}

TEST_F(PurseScreenshot, TheCaptchaMidDragShowsThePieceCutFromThePictureBesideItsHole) {
  PurseWorld w;
  w.ShowCaptcha("0.62");
  w.DragTo(0.3f, false);
  auto png = w.Shoot("purse_captcha.png");
  w.app.GetInput().FingerUp(0, w.HandleAt(0.3f));
  ASSERT_TRUE(png);
  // The hole darkens the picture under it by half; the piece shows that part of the picture at
  // its full brightness, inside a white rim.
  const auto hole = w.Box("whiteMask");
  const auto piece = w.Box("colorMask");
  EXPECT_LT(MeanLuma(*png, Middle(hole)), 0.75 * MeanLuma(*png, Middle(piece)));
  EXPECT_GT(Count(*png, piece, Light), 200);
  EXPECT_GT(Count(*png, w.Box("Handle"), Orange), 50);
}

TEST_F(PurseScreenshot, TheRecordsPageListsStatesDatesAndAmounts) {
  PurseWorld w;
  Json rows = Json::array();
  for (int k = 0; k < 5; ++k)
    rows.push_back(
        {{"bizDate", "2026-06-15"},
         {"cashAmount", k == 0 ? 0.3 : 0.5},
         {"transferStatusDesc", "已到账"},
         {"remark", "提现成功"},
         {"dateTimes", "2026-06-1" + std::to_string(5 - k) + " 10:0" + std::to_string(k) + ":00"}});
  w.server->Answer(
      "/account/withdraw/list", 6000,
      Json{{"records", rows}, {"size", 5}, {"current", 1}, {"pages", 2}, {"total", 7}});
  w.records->InitWithdrawalsUI();
  ASSERT_TRUE(w.Settle());
  auto png = w.Shoot("purse_records.png");
  ASSERT_TRUE(png);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const std::string row = "item" + std::to_string(k);
    EXPECT_GT(Count(*png, w.Box(row + "/amountText"), Red), 150);
    EXPECT_GT(Count(*png, w.Box(row + "/stateText"), Dark), 150);
  }
  EXPECT_GT(Count(*png, w.Box("nextBtn"), Orange), Area(w.Box("nextBtn")) / 2);
}

TEST_F(PurseScreenshot, TheSuccessPopupShowsOverTheDimmedWallet) {
  PurseWorld w;
  w.Tiers(kTiers);
  w.Balance(8651);
  w.Open();
  w.server->Answer("/account/withdraw/create", 6000,
                   Json{{"withdrawCode", "w0030"}, {"cashAmount", 0.3}, {"coinAmount", 3000}});
  w.purse->curChooseWithdrawRecords = w.Item(0).record;
  w.purse->RetryToWithdraw();
  ASSERT_TRUE(w.StepUntil([&] { return w.Registered("tipsUI"); }));
  ASSERT_TRUE(w.Settle());
  w.app.StepSeconds(0.5f);
  auto png = w.Shoot("purse_success.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(w.Label("contentText"), "恭喜,提现成功!");
  const auto panel = w.Box("tipsUI/panel");
  EXPECT_GT(Count(*png, panel, Light), Area(panel) / 2);
  // The wallet's red card under the dim is darker than without it.
  EXPECT_EQ(Count(*png, w.Box("balanceCard"), Red), 0);
}

// The wallet, the captcha and the records at each phone shape, with the interface's reference
// size the start-up gives it: every button on the screen and apart from the others (pictures
// purse_wallet_SHAPE, purse_captcha_SHAPE, purse_records_SHAPE).
TEST_F(PurseScreenshot, TheWalletItsCaptchaAndTheRecordsHoldAtEveryScreenShape) {
  for (const testing_support::ScreenShape& shape : testing_support::kScreenShapes) {
    SCOPED_TRACE(shape.name);
    {
      PurseWorld w(shape.w, shape.h);
      w.main->init();
      w.OpenWithSmallTier(4000);
      testing_support::ExpectButtonsInsideAndApart(*w.Element("purseUI"), *w.ui);
      EXPECT_TRUE(w.Shoot(std::string("purse_wallet_") + shape.name + ".png"));
    }
    {
      PurseWorld w(shape.w, shape.h);
      w.main->init();
      w.ShowCaptcha("0.62");
      // The captcha is dragged, not tapped: its card and the slider's track are on the screen.
      testing_support::ExpectInsideScreen(*w.Element("verificationUI/panel"), *w.ui);
      EXPECT_TRUE(w.Shoot(std::string("purse_captcha_") + shape.name + ".png"));
    }
    {
      PurseWorld w(shape.w, shape.h);
      w.main->init();
      Json rows = Json::array();
      for (int k = 0; k < 5; ++k)
        rows.push_back({{"bizDate", "2026-06-15"},
                        {"cashAmount", 0.3},
                        {"transferStatusDesc", "已到账"},
                        {"remark", "提现成功"},
                        {"dateTimes", "2026-06-15 10:0" + std::to_string(k) + ":00"}});
      w.server->Answer(
          "/account/withdraw/list", 6000,
          Json{{"records", rows}, {"size", 5}, {"current", 1}, {"pages", 2}, {"total", 7}});
      w.records->InitWithdrawalsUI();
      ASSERT_TRUE(w.Settle());
      testing_support::ExpectButtonsInsideAndApart(*w.Element("withdrawsUI"), *w.ui);
      EXPECT_TRUE(w.Shoot(std::string("purse_records_") + shape.name + ".png"));
    }
  }
}

}  // namespace
