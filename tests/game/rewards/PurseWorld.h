// The wallet, the withdrawal records and the captcha on the shipped layout (with the tip popup
// and the busy overlay), the player record, the ad controller and a scripted game server that
// answers the wallet's requests; the tiers and the balance arrive through the real replies.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ui/Slider.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace purse_test {

using Json = nlohmann::json;
constexpr float kDt = testing_support::World::kDt;

// A tier of the dictionary.
inline Json Tier(const std::string& code, double yuan, int dayLimit, int lifeLimit) {
  return {{"withdrawCode", code},   {"withdrawName", ""},
          {"withdrawAmount", yuan}, {"withdrawConditionName", ""},
          {"dayLimit", dayLimit},   {"lifeLimit", lifeLimit},
          {"sequence", 0}};
}

// The captcha record of a target (needCheck 1) as the server sends it.
inline Json Captcha(const std::string& target, int needCheck = 1) {
  return {{"captchaValue", CFunc::EncodeBase64(target + "_1a2b3c4d_1781488800")},
          {"needCheck", needCheck}};
}

struct PurseWorld : testing_support::World {
  MyPurseUI* purse = nullptr;
  WithdrawalsUI* records = nullptr;
  VerificationUI* captcha = nullptr;

  explicit PurseWorld(int w = 720, int h = 1280)
      : World(
            testing_support::WorldOptions()
                .Screen(w, h)
                .ScriptedServer()
                .Services(testing_support::kServerServices)
                // 2026-06-15 10:00 on the device's clock.
                .ServerTime(std::chrono::system_clock::time_point(std::chrono::seconds(1781488800)))
                .ShippedLayout({"purseUI", "withdrawsUI", "verificationUI", "tipsUI", "loadUI"})
                .Main()
                .Popups()
                .Ads()) {
    purse = Attach<MyPurseUI>("purseUI");
    records = Attach<WithdrawalsUI>("withdrawsUI");
    captcha = Attach<VerificationUI>("verificationUI");
    main->loadUI = Element("loadUI");
    main->ShowLoadUI(false);
    server->Answer("/account/withdraw/times", 6000, Json{{"dayTimes", 1}, {"lifeTimes", 1}});
    app.Step(kDt);
  }

  // The tiers of the dictionary, read through the sign-in's reply.
  void Tiers(const Json& tiers) {
    server->Answer("/account/withdraw/dictionary", 6000, tiers);
    net->GetWithdrawDic();
    ASSERT_TRUE(Settle());
  }
  // The account as the server answers it: the coupons and their cash.
  void Balance(int coins) {
    server->Answer("/account/info", 6000,
                   Json{{"coinTotal", coins}, {"cashWithdrawAvailable", coins / 10000.0}});
    net->GetUserAccountInfo();
    ASSERT_TRUE(Settle());
  }
  // Opens the wallet and waits for the tiers' counts.
  void Open() {
    purse->InitMyPurseUI();
    ASSERT_TRUE(Settle());
  }
  // The wallet open with the one 0.3 元 tier (one a day, one a lifetime) and that balance.
  void OpenWithSmallTier(int coins) {
    Tiers(Json::array({Tier("w0030", 0.3, 1, 1)}));
    Balance(coins);
    Open();
  }
  AmountItem& Item(size_t index) { return *purse->amountItems.at(index); }
  std::string ItemPath(size_t index, const std::string& element = "withdrawBtn") {
    return "amountItem" + std::to_string(index + 1) + "/" + element;
  }

  // Asks for a captcha of that target through the wallet's flow and waits until it shows.
  void ShowCaptcha(const std::string& target) {
    server->Answer("/user/getCaptchaValue", 6000, Captcha(target));
    net->GetCaptchaValue();
    ASSERT_TRUE(StepUntil([&] { return captcha->visible; }));
    ASSERT_TRUE(Settle());
  }
  // The screen point of the slider's handle at a value.
  engine::Vec2 HandleAt(float value) {
    const engine::ui::Rect track = CanvasRect("HandleArea");
    return Canvas().CanvasToScreen({track.x + track.w * value, track.y + track.h * 0.5f});
  }
  // Drags the handle from the left end to a value through the touch input (the release
  // included); leaves the finger down when release is false.
  void DragTo(float value, bool release = true) {
    const engine::Vec2 from = HandleAt(0), to = HandleAt(value);
    app.GetInput().FingerDown(0, from);
    app.Step(kDt);
    for (int i = 1; i <= 6; ++i) {
      app.GetInput().FingerMove(0, from + (to - from) * (static_cast<float>(i) / 6));
      app.Step(kDt);
    }
    if (!release) return;
    app.GetInput().FingerUp(0, to);
    app.Step(kDt);
  }
};

}  // namespace purse_test
