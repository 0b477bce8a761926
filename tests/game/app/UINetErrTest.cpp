/*
 * Exercises the network-error dialog together with the loading screen it works with. The error
 * type picks the button's label and what a tap does: type 1 closes the dialog and restarts the
 * loading screen, type 2 only closes. The last test covers the loading screen's progress by
 * itself.
 */
#include <gtest/gtest.h>

#include "PopupWorld.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

using app_test::PopupWorld;

TEST(UINetErr, ShowsTheMessageAndTheButtonOfItsType) {
  struct Case {
    int type;
    const char* label;
  };
  for (const Case& c : {Case{1, "重试"}, Case{2, "返回"}}) {
    PopupWorld w;
    w.app.Step(1.f / 60);
    w.netErr->ShowNetworkError(c.type, 0);
    EXPECT_TRUE(w.netErr->GetObject().ActiveSelf());
    EXPECT_EQ(w.netErr->errorType, c.type);
    EXPECT_EQ(w.Get<engine::ui::Text>("txtRetry")->text, c.label) << c.type;
    EXPECT_EQ(w.Get<engine::ui::Text>("txtNetworkError")->text, "网络异常");
    EXPECT_EQ(w.Get<engine::ui::Text>("txt2")->text, "请检查网络设置后重试");
  }
}

// Type 5 has no label of its own, so the button keeps the one that the earlier type 2 call gave
// it.
TEST(UINetErr, OtherTypesKeepTheLabel) {
  PopupWorld w;
  w.netErr->ShowNetworkError(2, 0);
  w.netErr->ShowNetworkError(5, 0);
  EXPECT_EQ(w.Get<engine::ui::Text>("txtRetry")->text, "返回");
}

TEST(UINetErr, TypeTwoClosesOnlyOnItsButton) {
  PopupWorld w;
  w.app.Step(1.f / 60);
  // Closed beforehand, so that finding it still hidden at the end shows the button did not open
  // it.
  w.loading->OnClose();
  w.netErr->ShowNetworkError(2, 0);
  // Two points near the edges and one in the centre: neither the backdrop nor the card itself may
  // close the dialog.
  for (engine::Vec2 at :
       {engine::Vec2{0.5f, 0.05f}, engine::Vec2{0.05f, 0.5f}, engine::Vec2{0.5f, 0.5f}})
    w.Tap(w.PixelsOf("uiNetErr", at));
  EXPECT_TRUE(w.netErr->GetObject().ActiveSelf());
  w.Tap("btnRetry");
  EXPECT_FALSE(w.netErr->GetObject().ActiveSelf());
  // Closing also clears the type back to 0.
  EXPECT_EQ(w.netErr->errorType, 0);
  EXPECT_FALSE(w.loading->GetObject().ActiveSelf()) << "back does not fetch again";
}

TEST(UINetErr, RetryShowsTheLoadingScreenFromTheStartAndCloses) {
  PopupWorld w;
  w.app.Step(1.f / 60);
  // Leaves an old text and full progress behind, so the checks at the end can tell a real reset
  // from values that were never changed.
  w.loading->SetText("正在加载配置");
  w.loading->SetSlider(1);  // the loading screen is gone
  ASSERT_FALSE(w.loading->GetObject().ActiveSelf());
  w.netErr->ShowNetworkError(1, 0);
  w.Tap("btnRetry");
  EXPECT_FALSE(w.netErr->GetObject().ActiveSelf());
  EXPECT_TRUE(w.loading->GetObject().ActiveSelf());
  EXPECT_FLOAT_EQ(w.loading->Progress(), 0);
  EXPECT_EQ(w.Get<engine::ui::Text>("txt")->text, "");
}

TEST(LoadingUI, ProgressMovesTheSliderAndOneHidesTheScreen) {
  PopupWorld w;
  w.loading->InitLoadingUI();
  w.loading->SetSlider(0.4f);
  EXPECT_FLOAT_EQ(w.Get<engine::ui::Slider>("slider")->Value(), 0.4f);
  EXPECT_TRUE(w.loading->GetObject().ActiveSelf());
  // Values past 1 count as finished too: 0.4 keeps the screen up, 1.5 hides it.
  w.loading->SetSlider(1.5f);
  EXPECT_FALSE(w.loading->GetObject().ActiveSelf());
  // Opening it again must start from 0 and not from the last progress set.
  w.loading->InitLoadingUI();
  EXPECT_TRUE(w.loading->GetObject().ActiveSelf());
  EXPECT_FLOAT_EQ(w.loading->Progress(), 0);
}

}  // namespace
