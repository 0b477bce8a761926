/*
 * Covers the tip popup from ShowTips to its closing: the text it shows, its entry among the open
 * panels, and the callback run on confirmation. Taps go through the world's touch input, so the
 * tests step the app until the card can be hit.
 */
#include <gtest/gtest.h>

#include "PopupWorld.h"
#include "engine/ui/Text.h"

namespace {

using app_test::PopupWorld;

TEST(TipsUI, ShowsTheTextAndRegistersWhileOpen) {
  PopupWorld w;
  w.app.Step(1.f / 60);
  TipsUI::ShowTips("提现成功，请留意微信到账通知", false);
  EXPECT_TRUE(w.tips->GetObject().ActiveSelf());
  EXPECT_EQ(w.Get<engine::ui::Text>("contentText")->text, "提现成功，请留意微信到账通知");
  EXPECT_EQ(w.tips->contentText, "提现成功，请留意微信到账通知");
  EXPECT_TRUE(w.Registered("tipsUI"));
}

// Both buttons must act alike. The second ShowTips replaces the text but passes no callback, so
// the first one's remains and runs once, taking the counter to 1; a third tip must leave it there.
TEST(TipsUI, EitherButtonConfirmsOnceAndRunsTheCallbackOfTheFirstOfTwoCalls) {
  for (const char* button : {"tipsUI/comfirmBtn", "tipsUI/closeBtn"}) {
    PopupWorld w;
    w.app.Step(1.f / 60);
    int first = 0;
    TipsUI::ShowTips("第一条", false, [&] { ++first; });
    TipsUI::ShowTips("第二条", true);  // without a callback: the first one stays
    EXPECT_EQ(w.Get<engine::ui::Text>("contentText")->text, "第二条");
    w.app.StepSeconds(0.3f);  // the card has popped in
    w.Tap(button);
    EXPECT_EQ(first, 1) << button;
    EXPECT_FALSE(w.tips->GetObject().ActiveSelf()) << button;
    EXPECT_FALSE(w.Registered("tipsUI")) << button;
    // The callback ran once and is gone: another tip without one runs nothing.
    TipsUI::ShowTips("第三条", false);
    w.app.StepSeconds(0.3f);
    w.Tap(button);
    EXPECT_EQ(first, 1) << button;
  }
}

// The first callback opens a new tip while the confirmation is still in progress. Closing the
// popup or clearing the callback after running it would wipe out the new tip; it must stay open
// and its own callback must run on the next tap.
TEST(TipsUI, ACallbackThatShowsANewTipKeepsTheNewTipsCallback) {
  PopupWorld w;
  w.app.Step(1.f / 60);
  int second = 0;
  TipsUI::ShowTips("一", false, [&] { TipsUI::ShowTips("二", false, [&] { ++second; }); });
  w.app.StepSeconds(0.3f);
  w.Tap("comfirmBtn");
  EXPECT_EQ(w.Get<engine::ui::Text>("contentText")->text, "二");
  EXPECT_TRUE(w.tips->GetObject().ActiveSelf());
  w.app.StepSeconds(0.3f);
  w.Tap("comfirmBtn");
  EXPECT_EQ(second, 1);
}

TEST(TipsUI, TouchesOnTheBackdropDoNotConfirm) {
  PopupWorld w;
  w.app.Step(1.f / 60);
  int confirmed = 0;
  TipsUI::ShowTips("提示", false, [&] { ++confirmed; });
  // The point is given as fractions of the popup's area: middle across and 5% from an edge, which
  // lies outside the card.
  w.Tap(w.PixelsOf("tipsUI", {0.5f, 0.05f}));
  EXPECT_EQ(confirmed, 0);
  EXPECT_TRUE(w.tips->GetObject().ActiveSelf());
}

}  // namespace
