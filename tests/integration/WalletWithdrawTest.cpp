// Withdrawals against the stand-in services, through the wallet and the captcha on the shipped
// layout: a tier's withdrawal after the captcha is dragged onto its hole takes the tier's coupons
// off the ledger; without a passed captcha the services refuse (7000, their message shown), and
// a tier whose level condition is not met answers 8009 with the reason.
#include <gtest/gtest.h>

#include "SignInFixture.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"

namespace integration {
namespace {

class WalletWithdraw : public SignInFixture {
 protected:
  // A signed-in player with the free first packet of the given size (four fifths paid at once),
  // and the wallet open.
  void StartFunded(const std::string& account, float packet) {
    StartGame(testing_support::WorldOptions()
                  .Screen(720, 1280)
                  .ShippedLayout({"purseUI", "withdrawsUI", "verificationUI", "tipsUI"})
                  .Main());
    ASSERT_TRUE(SignIn(account));
    purse_ = world_->Attach<MyPurseUI>("purseUI");
    world_->Attach<WithdrawalsUI>("withdrawsUI");
    captcha_ = world_->Attach<VerificationUI>("verificationUI");
    net_->AddRedPacketToUser(packet);
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    net_->GetUserAccountInfo();
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    purse_->InitMyPurseUI();
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  }

  // The tier item of a code.
  std::string TierButton(const std::string& code) {
    for (size_t i = 0; i < purse_->amountItems.size(); ++i)
      if (purse_->amountItems[i]->record.withdrawCode == code)
        return "amountItem" + std::to_string(i + 1) + "/withdrawBtn";
    ADD_FAILURE() << "no tier " << code;
    return "";
  }

  // Drags the captcha's handle onto the hole, as a player who sees it would.
  void SolveCaptcha() {
    ASSERT_TRUE(StepUntil([&] { return captcha_->visible; }));
    const engine::ui::Rect track = world_->CanvasRect("HandleArea");
    auto at = [&](float v) {
      return world_->Canvas().CanvasToScreen({track.x + track.w * v, track.y + track.h / 2});
    };
    engine::Input& input = app_->GetInput();
    input.FingerDown(0, at(0));
    app_->Step(testing_support::World::kDt);
    for (int i = 1; i <= 8; ++i) {
      input.FingerMove(0, at(captcha_->finalValue * static_cast<float>(i) / 8));
      app_->Step(testing_support::World::kDt);
    }
    input.FingerUp(0, at(captcha_->finalValue));
    app_->Step(testing_support::World::kDt);
    EXPECT_FALSE(captcha_->visible) << "the release missed the hole";
  }

  // The coupons on the services' ledger, as the account read answers.
  int32_t Ledger() {
    net_->GetUserAccountInfo();
    EXPECT_TRUE(StepUntil([&] { return Idle(); }));
    return record_->userCoinsNum;
  }

  MyPurseUI* purse_ = nullptr;
  VerificationUI* captcha_ = nullptr;
};

TEST_F(WalletWithdraw, ASolvedCaptchaWithdrawsTheTierAndTheLedgerFallsByItsCoupons) {
  StartFunded("wx_wallet_ok", 5000);
  ASSERT_EQ(record_->userCoinsNum, 4000);
  ASSERT_EQ(purse_->amountItems.size(), 7u);
  EXPECT_EQ(world_->Label("curRedNumText"), "4000");
  EXPECT_TRUE(purse_->amountItems[0]->isEnough);
  EXPECT_TRUE(purse_->amountItems[0]->hasTimes);

  world_->Tap(TierButton("w0030"));
  SolveCaptcha();
  ASSERT_TRUE(StepUntil([&] { return world_->Tip() == "恭喜,提现成功!"; }));
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  // The wallet shows what the services' account says after the withdrawal.
  EXPECT_EQ(record_->userCoinsNum, 1000);
  EXPECT_EQ(world_->Label("curRedNumText"), "1000");
  EXPECT_EQ(Ledger(), 1000);
  EXPECT_EQ(record_->userWithdrawFrequency, 1);
  EXPECT_FALSE(purse_->curChooseWithdrawRecords);
  // The tier's one withdrawal is used: it is greyed and taps go nowhere.
  EXPECT_FALSE(purse_->amountItems[0]->hasTimes);
  EXPECT_FALSE(world_->Get<engine::ui::Button>(TierButton("w0030"))->interactable);

  // The history lists it.
  world_->Tap("tipsUI/comfirmBtn");
  world_->Tap("recordBtn");
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  EXPECT_EQ(world_->Label("item0/stateText"), "状态:提现成功");
  EXPECT_EQ(world_->Label("item0/amountText"), "0.3元");
  EXPECT_EQ(world_->Label("pageText"), "1/1");
}

TEST_F(WalletWithdraw, WithoutAPassedCaptchaTheServicesRefuseAndTheTierStaysChosen) {
  StartFunded("wx_wallet_nocaptcha", 5000);
  purse_->curChooseWithdrawRecords = purse_->amountItems[0]->record;
  purse_->RetryToWithdraw();
  ASSERT_TRUE(StepUntil([&] { return !world_->Tip().empty(); }));
  EXPECT_EQ(world_->Tip(), "请先完成滑块验证");
  EXPECT_TRUE(purse_->curChooseWithdrawRecords);
  EXPECT_EQ(Ledger(), 4000);
}

TEST_F(WalletWithdraw, ATierAboveThePlayersLevelAnswersWithTheLevelsStillToPass) {
  StartFunded("wx_wallet_level", 10000);
  ASSERT_EQ(record_->userCoinsNum, 8000);
  world_->Tap(TierButton("w0050"));
  SolveCaptcha();
  ASSERT_TRUE(StepUntil([&] { return !world_->Tip().empty(); }));
  EXPECT_EQ(world_->Tip(), "再通关10关即可提现");
  EXPECT_EQ(Ledger(), 8000);
  EXPECT_EQ(record_->userWithdrawFrequency, 0);
}

}  // namespace
}  // namespace integration
