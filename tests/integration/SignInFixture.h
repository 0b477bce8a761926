// The stand-in services in-process on a free loopback port with a settable clock, and runs of
// the game (one App at a time, each on a data folder of its own) that sign in against them
// with WeChat codes made as the desktop WeChat stand-in makes them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/HeadlessPacer.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/NetworkScreens.h"
#include "game/app/TipsUI.h"
#include "game/app/UITextHint.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/maze/LevelManager.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "services/ServicesServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WechatCodeMaker.h"

namespace integration {

// Unix seconds of a Shanghai wall-clock time (UTC+8 without summer time).
inline long long ShanghaiSeconds(int y, unsigned mo, unsigned d, int h, int mi = 0) {
  using namespace std::chrono;
  return duration_cast<seconds>(
             (sys_days{year{y} / month{mo} / day{d}} + hours{h - 8} + minutes{mi})
                 .time_since_epoch())
      .count();
}

class SignInFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    now_ = ShanghaiSeconds(2026, 6, 15, 10);
    services::ServicesOptions options;
    options.dataDir = servicesDir_.Path();
    options.clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(now_.load()));
    };
    server_ = std::make_unique<services::ServicesServer>(options);
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override {
    StopGame();
    server_->Stop();
  }

  // A fresh run of the game on a new device (its own data folder): the start-up components of
  // the server work, the configuration's server clock taken from the "Date" header of the CDN
  // document, and the device's save file loaded.
  void StartGame() {
    StopGame();
    deviceDir_ = std::make_unique<testing_support::TempDir>();
    app_ = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = deviceDir_->Path()});
    app_->OverrideSetting("formalUrl", server_->BaseUrl());
    engine::Object* root = app_->CreateObject("gameRoot");
    xml_ = &root->AddComponent<XMLRoot>();
    analytics_ = &root->AddComponent<CAnalytics>();
    net_ = &root->AddComponent<NetworkManager>();
    net_->screens = &screens_;
    net_->InitNetworkManager();
    web_ = &root->AddComponent<CWebRequest>();
    web_->screens = &screens_;
    record_ = &root->AddComponent<UserDataStorage>();
    record_->InitUserData();
    levels_ = &root->AddComponent<LevelManager>();
    configJson::Use(&config_);
    app_->CreateObject("tipsUI")->AddComponent<TipsUI>();
    app_->CreateObject("uiTextHint")->AddComponent<UITextHint>();
    TakeServerClock();
    root->AddComponent<DB>().initDB();
  }
  void StopGame() { app_.reset(); }

  // What the configuration loader does with its reply: the server time from "Date".
  void TakeServerClock() {
    engine::HttpRequest req;
    req.url = server_->BaseUrl() + "/zh_android/game.json";
    bool done = false;
    std::string date;
    app_->Http().Send(req, [&](const engine::HttpResponse& r) {
      date = r.Header("Date");
      done = true;
    });
    ASSERT_TRUE(StepUntil([&] { return done; })) << "no CDN reply";
    ASSERT_FALSE(date.empty());
    xml_->serverTime = CFunc::ObjToDateTime(date);
    xml_->startTime = app_->Time();
  }

  // A WeChat code of the account as the desktop stand-in makes it, valid now.
  std::string WeChatCode(const std::string& account, const std::string& nickname) {
    return testing_support::MakeWechatCode(app_->Settings().value("wechatCodeSecret", ""), account,
                                           nickname, now_.load());
  }

  // Logs in and waits for the four sign-in replies (applied or failed).
  bool SignIn(const std::string& account, const std::string& nickname = "小明") {
    net_->WxLogin(WeChatCode(account, nickname));
    return StepUntil([&] { return net_->loadOkNum + net_->errorNum >= net_->maxNum; }) &&
           StepUntil([&] { return Idle(); });
  }

  // No request of the network manager under way.
  bool Idle() const { return app_->Routines().Count(net_) == 0; }

  // Steps frames until pred holds, at most a few seconds of real time; while a request is out
  // game time does not run ahead of real time, as in the headless game.
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 10) {
    engine::HeadlessPacer pacer(*app_);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pacer.Step(1.f / 60);
    }
    return true;
  }

  // Stores a document as it stands on the server through the game's own save path.
  bool Store(int32_t index, const std::string& text) {
    net_->SetUserContentInfo(index, text);
    return StepUntil([&] { return Idle(); });
  }

  // The server's documents as a signed-in game reads them.
  std::optional<UserContentInfoRecords> ServerContents() {
    net_->userContent.reset();
    bool got = false;
    UserContentInfoRecords out;
    auto reply = [&](int32_t code, const std::string&, const nlohmann::json& records,
                     const nlohmann::json&) {
      got = true;
      if (code == 6000) out.Read(records);
    };
    web_->StartRoutine(web_->GetQueue(nullptr, "/user/content/info", reply));
    if (!StepUntil([&] { return got; })) return std::nullopt;
    return out;
  }

  testing_support::TempDir servicesDir_;
  std::atomic<long long> now_{0};
  std::unique_ptr<services::ServicesServer> server_;
  testing_support::LogCapture log_;
  std::unique_ptr<testing_support::TempDir> deviceDir_;
  configJson config_;
  NetworkScreens screens_;
  std::unique_ptr<engine::App> app_;
  XMLRoot* xml_ = nullptr;
  CAnalytics* analytics_ = nullptr;
  NetworkManager* net_ = nullptr;
  CWebRequest* web_ = nullptr;
  UserDataStorage* record_ = nullptr;
  LevelManager* levels_ = nullptr;
};

}  // namespace integration
