/*
 * Shows toasts and steps game time to chosen moments, checking the state number, alpha and text
 * there: 1 fading in, 2 shown, 3 fading out, 0 hidden. Each test has its own Toast, whose clock
 * starts at its first hint, so a later hint does not move the times passed to At.
 */
#include <gtest/gtest.h>

#include "PopupWorld.h"
#include "engine/ui/Text.h"

namespace {

using app_test::PopupWorld;

struct Toast : PopupWorld {
  Toast() { app.Step(kDt); }
  // Steps to t seconds after the first ShowHint of the test.
  void At(float t) {
    while (app.Time() - start < t - 1e-4f) app.Step(kDt);
  }
  void Hint(const std::string& text) {
    // A negative start means no hint has been shown yet, so a second hint at 1.5 s leaves the
    // origin alone.
    if (start < 0) start = app.Time();
    UITextHint::ShowHint(text);
  }
  float start = -1;
};

TEST(UITextHint, FadesInStaysTwoSecondsAndFadesOut) {
  Toast w;
  w.Hint("网络异常，请重新尝试");
  EXPECT_EQ(w.hint->tipState, 1);
  EXPECT_TRUE(w.hint->GetObject().ActiveSelf());
  EXPECT_EQ(w.Get<engine::ui::Text>("centerTxt")->text, "网络异常，请重新尝试");
  EXPECT_EQ(w.Get<engine::ui::Text>("topTxt")->text, "网络异常，请重新尝试");
  // Half of the 0.3 s fade gives 0.5; a tolerance of 0.07 allows about 0.02 s of frame overshoot.
  w.At(0.15f);
  EXPECT_NEAR(w.hint->Alpha(), 0.5f, 0.07f);
  w.At(0.35f);
  EXPECT_EQ(w.hint->tipState, 2);
  EXPECT_FLOAT_EQ(w.hint->Alpha(), 1);
  // The fade-out begins at 0.3 + 2 = 2.3 s: 2.25 is just before it, 2.4 inside it, 2.7 after its
  // end.
  w.At(2.25f);
  EXPECT_EQ(w.hint->tipState, 2);
  w.At(2.4f);
  EXPECT_EQ(w.hint->tipState, 3);
  EXPECT_LT(w.hint->Alpha(), 1);
  w.At(2.7f);
  EXPECT_EQ(w.hint->tipState, 0);
  EXPECT_FALSE(w.hint->GetObject().ActiveSelf());
}

TEST(UITextHint, AHintDuringTheFadeOutComesBackFullyAndStaysTwoSecondsMore) {
  Toast w;
  w.Hint("第一条");
  w.At(2.45f);
  ASSERT_EQ(w.hint->tipState, 3);
  ASSERT_LT(w.hint->Alpha(), 0.9f);
  w.Hint("第二条");
  EXPECT_FLOAT_EQ(w.hint->Alpha(), 1);
  EXPECT_EQ(w.Get<engine::ui::Text>("centerTxt")->text, "第二条");
  w.At(2.45f + 1.9f);
  EXPECT_EQ(w.hint->tipState, 2);
  EXPECT_FLOAT_EQ(w.hint->Alpha(), 1);
  // The two seconds run from the second hint with no new fade-in, so closing starts at 2.45 + 2 s.
  w.At(2.45f + 2.1f);
  EXPECT_EQ(w.hint->tipState, 3);
  w.At(2.45f + 2.45f);
  EXPECT_EQ(w.hint->tipState, 0);
}

TEST(UITextHint, AHintWhileShowingRestartsTheTwoSeconds) {
  Toast w;
  w.Hint("一");
  w.At(1.5f);
  w.Hint("二");
  // Without the restart the toast would have begun closing at 2.3 s, long before 3.4 s.
  w.At(1.5f + 1.9f);
  EXPECT_EQ(w.hint->tipState, 2);
  w.At(1.5f + 2.1f);
  EXPECT_EQ(w.hint->tipState, 3);
}

TEST(UITextHint, AHintWhileFadingInOnlyChangesTheText) {
  Toast w;
  w.Hint("一");
  w.At(0.1f);
  w.Hint("二");
  EXPECT_EQ(w.hint->tipState, 1);
  EXPECT_EQ(w.Get<engine::ui::Text>("centerTxt")->text, "二");
  // Closing still starts 0.3 s + 2 s after the first hint.
  w.At(2.4f);
  EXPECT_EQ(w.hint->tipState, 3);
  w.At(2.7f);
  EXPECT_EQ(w.hint->tipState, 0);
}

TEST(UITextHint, TheToastComesInFrontAndLetsTouchesThrough) {
  Toast w;
  int confirmed = 0;
  TipsUI::ShowTips("提示", false, [&] { ++confirmed; });
  w.Hint("再按一次退出");
  EXPECT_EQ(w.ui->Child(w.ui->ChildCount() - 1), &w.hint->GetObject());
  w.app.StepSeconds(0.4f);
  w.Tap("comfirmBtn");
  EXPECT_EQ(confirmed, 1);
}

TEST(UITextHint, CloseEndHidesAtOnce) {
  Toast w;
  w.Hint("一");
  w.At(1);
  w.hint->CloseEnd();
  EXPECT_EQ(w.hint->tipState, 0);
  EXPECT_FALSE(w.hint->GetObject().ActiveSelf());
  // Goes past the hint's normal end, where a timer still running after CloseEnd would show.
  w.At(3);
  EXPECT_EQ(w.hint->tipState, 0);
}

}  // namespace
