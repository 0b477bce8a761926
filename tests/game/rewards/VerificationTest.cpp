// The withdrawal captcha on the shipped layout: the pictures and the geometry of hole, piece and
// picture part, dragging through the touch input, the tolerance of a release, the answer text
// sent to the server, three wrong answers, and the inactivity time-out.
#include <gtest/gtest.h>

#include <charconv>
#include <regex>

#include "PurseWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using purse_test::Captcha;
using purse_test::Json;
using purse_test::PurseWorld;
using purse_test::Tier;

engine::Vec2 PosOf(PurseWorld& w, const std::string& path) {
  auto* rt = w.Get<engine::ui::RectTransform>(path);
  EXPECT_TRUE(rt) << path;
  return rt ? rt->anchoredPosition : engine::Vec2{};
}

// Lets go at a slider value: the slider is set, then a touch elsewhere on the panel ends.
void ReleaseAt(PurseWorld& w, float value) {
  w.captcha->slider->SetValue(value);
  w.Tap("verificationUI/title");
}

// The answer text's parts: r1, r2 and the slider's value.
std::vector<std::string> AnswerParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find('_', from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

TEST(Captcha, ShowsTwoRandomPicturesWithTheHoleAtTheTargetAndThePieceAtTheLeft) {
  PurseWorld w;
  w.ClearRecords();
  w.ShowCaptcha("0.62");
  VerificationUI& c = *w.captcha;
  EXPECT_TRUE(w.Registered("verificationUI"));
  EXPECT_EQ(w.EventCount("picture_show"), 1u);
  EXPECT_FLOAT_EQ(c.totalWidth, 600 - 150);
  EXPECT_FLOAT_EQ(c.finalValue, 0.62f);
  const std::string image = "Image" + std::to_string(c.imageIndex);
  const std::string jigsaw = "Jigsaw" + std::to_string(c.jigsawIndex);
  EXPECT_GE(c.imageIndex, 1);
  EXPECT_LE(c.imageIndex, 3);
  EXPECT_GE(c.jigsawIndex, 1);
  EXPECT_LE(c.jigsawIndex, 3);
  for (const char* name : {"bg1", "bg2"})
    EXPECT_EQ(w.Get<engine::ui::Image>(name)->SpriteName(), image) << name;
  for (const char* name : {"whiteMask_Img", "colorMask_Img", "alphaMask_Img"})
    EXPECT_EQ(w.Get<engine::ui::Image>(name)->SpriteName(), jigsaw) << name;
  // The hole sits at the target's share of the track, the piece at its start, both at y_H,
  // which leaves the hole inside the picture; the picture inside the piece is moved so the piece
  // shows what lies under the hole.
  EXPECT_LE(std::abs(c.y_H), (340 - 150) / 2.f);
  const engine::Vec2 hole = PosOf(w, "whiteMask"), piece = PosOf(w, "colorMask");
  EXPECT_FLOAT_EQ(hole.x, 450 * 0.62f);
  EXPECT_FLOAT_EQ(hole.y, c.y_H);
  EXPECT_FLOAT_EQ(piece.x, 0);
  EXPECT_FLOAT_EQ(piece.y, c.y_H);
  const engine::Vec2 part = PosOf(w, "colorBg/shape_" + jigsaw + "/row/frame/picture");
  EXPECT_FLOAT_EQ(part.x, 450 - 450 * 0.62f);
  EXPECT_FLOAT_EQ(part.y, -c.y_H);
  EXPECT_TRUE(w.Shown("tipText"));
  EXPECT_FALSE(w.Shown("timeOut_Obj"));
}

TEST(Captcha, ThePieceFollowsTheSliderWhileTheFingerMoves) {
  PurseWorld w;
  w.ShowCaptcha("0.8");
  w.DragTo(0.4f, false);
  const float value = w.captcha->SliderValue();
  EXPECT_NEAR(value, 0.4f, 0.01f);
  EXPECT_FLOAT_EQ(PosOf(w, "colorMask").x, 450 * value);
  EXPECT_FALSE(w.Shown("tipText"));
  w.app.GetInput().FingerUp(0, w.HandleAt(0.4f));
  w.app.Step(purse_test::kDt);
  EXPECT_EQ(w.captcha->wrongNum, 1);
}

TEST(Captcha, AReleaseWithinAHundredthOfTheTrackPasses) {
  struct Case {
    float release;
    bool passes;
  };
  const Case cases[] = {{0.5f, true},    {0.49f, true},   {0.51f, true},
                        {0.485f, false}, {0.515f, false}, {0.2f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    PurseWorld w;
    w.ShowCaptcha("0.5");
    ReleaseAt(w, c.release);
    ASSERT_TRUE(w.Settle());
    const auto checks = w.server->Requests("/user/checkCaptchaValue");
    EXPECT_EQ(checks.size(), c.passes ? 1u : 0u);
    EXPECT_EQ(w.captcha->visible, !c.passes);
    EXPECT_EQ(w.Registered("verificationUI"), !c.passes);
    EXPECT_EQ(w.captcha->wrongNum, c.passes ? 0 : 1);
    EXPECT_EQ(w.Shown("checkWrong_Obj"), !c.passes);
    if (!c.passes) continue;
    // "r1_r2_v": r1 from 0 to 2, r2 from 2 to 4, v the slider's value, each in the shortest
    // text that reads back as the same single-precision number.
    const auto parts = AnswerParts(checks[0].params.at("captchaValue"));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], CFunc::NumberText(c.release));
    float r[2];
    for (int i = 0; i < 2; ++i) {
      const std::string& t = parts[static_cast<size_t>(i)];
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), r[i]);
      ASSERT_TRUE(ec == std::errc() && end == t.data() + t.size()) << t;
      EXPECT_EQ(CFunc::NumberText(r[i]), t);
    }
    EXPECT_GE(r[0], 0);
    EXPECT_LT(r[0], 2);
    EXPECT_GE(r[1], 2);
    EXPECT_LT(r[1], 4);
    EXPECT_EQ(w.net->realKey, checks[0].params.at("captchaValue"));
  }
}

TEST(Captcha, AReleaseAtTheStartIsNotChecked) {
  PurseWorld w;
  w.ShowCaptcha("0.5");
  ReleaseAt(w, 0);
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.captcha->wrongNum, 0);
  EXPECT_FALSE(w.Shown("checkWrong_Obj"));
  EXPECT_TRUE(w.captcha->inputEnabled);
  EXPECT_TRUE(w.server->Requests("/user/checkCaptchaValue").empty());
}

TEST(Captcha, AWrongAnswerResetsAfterItsNoticeAndTheThirdClosesKeepingTheTier) {
  PurseWorld w;
  w.Tiers(Json::array({Tier("w0030", 0.3, 1, 1)}));
  w.purse->curChooseWithdrawRecords = (*w.net->withdrawDic)[0];
  w.ShowCaptcha("0.7");
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    w.DragTo(0.3f);
    EXPECT_EQ(w.captcha->wrongNum, attempt);
    EXPECT_TRUE(w.Shown("checkWrong_Obj"));
    EXPECT_FALSE(w.captcha->inputEnabled);
    // Touches while the notice shows count nothing.
    w.Tap("verificationUI/title");
    EXPECT_EQ(w.captcha->wrongNum, attempt);
    w.app.StepSeconds(VerificationUI::kNoticeSeconds);
    EXPECT_FALSE(w.Shown("checkWrong_Obj"));
    if (attempt < 3) {
      EXPECT_TRUE(w.captcha->visible);
      EXPECT_FLOAT_EQ(w.captcha->SliderValue(), 0);
      EXPECT_FLOAT_EQ(PosOf(w, "colorMask").x, 0);
      EXPECT_TRUE(w.Shown("tipText"));
      EXPECT_TRUE(w.captcha->inputEnabled);
    }
  }
  EXPECT_FALSE(w.captcha->visible);
  EXPECT_FALSE(w.Registered("verificationUI"));
  ASSERT_TRUE(w.purse->curChooseWithdrawRecords);
  EXPECT_EQ(w.purse->curChooseWithdrawRecords->withdrawCode, "w0030");
  ASSERT_TRUE(w.Settle());
  EXPECT_TRUE(w.server->Requests("/user/checkCaptchaValue").empty());
  EXPECT_TRUE(w.server->Requests("/account/withdraw/create").empty());
  // A closed captcha asks for nothing more.
  w.app.StepSeconds(40);
  EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), 1u);
}

TEST(Captcha, ThirtyQuietSecondsAskForANewCaptchaEachTime) {
  PurseWorld w;
  w.ShowCaptcha("0.4");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    w.server->Answer("/user/getCaptchaValue", 6000, Captcha(round == 1 ? "0.55" : "0.3"));
    w.app.StepSeconds(29.5f);
    EXPECT_FALSE(w.Shown("timeOut_Obj"));
    w.app.StepSeconds(1);
    EXPECT_TRUE(w.Shown("timeOut_Obj"));
    EXPECT_FALSE(w.captcha->inputEnabled);
    EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), static_cast<size_t>(round));
    w.app.StepSeconds(VerificationUI::kNoticeSeconds);
    ASSERT_TRUE(w.StepUntil([&] { return !w.Shown("timeOut_Obj"); }));
    EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), static_cast<size_t>(round + 1));
    EXPECT_FLOAT_EQ(w.captcha->finalValue, round == 1 ? 0.55f : 0.3f);
    EXPECT_TRUE(w.captcha->inputEnabled);
  }
}

TEST(Captcha, MovingTheSliderRestartsTheQuietTime) {
  PurseWorld w;
  w.ShowCaptcha("0.4");
  w.app.StepSeconds(20);
  w.DragTo(0.1f, false);
  w.app.StepSeconds(20);
  EXPECT_FALSE(w.Shown("timeOut_Obj"));
  EXPECT_TRUE(w.server->Requests("/user/getCaptchaValue").size() == 1u);
  w.app.StepSeconds(11);
  EXPECT_TRUE(w.Shown("timeOut_Obj"));
}

TEST(Captcha, NoNewCaptchaAfterATimeOutIsAskedForAgainLater) {
  PurseWorld w;
  w.ShowCaptcha("0.4");
  w.server->Answer("/user/getCaptchaValue", 7000, nullptr);
  w.app.StepSeconds(31.5f + 0.5f);
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), 2u);
  EXPECT_TRUE(w.Shown("timeOut_Obj"));
  w.app.StepSeconds(32);
  ASSERT_TRUE(w.Settle());
  EXPECT_EQ(w.server->Requests("/user/getCaptchaValue").size(), 3u);
}

}  // namespace
