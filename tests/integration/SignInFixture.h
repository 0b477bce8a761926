// The stand-in services in-process on a free loopback port with a settable clock, and runs of
// the game (one world at a time, each on a data folder of its own) that sign in against them
// with WeChat codes from the stand-in WeChat service.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/Files.h"
#include "game/app/UITextHint.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/maze/LevelManager.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "game/server/RecordReader.h"
#include "game/util/CFunc.h"
#include "services/ServicesServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WechatCodeMaker.h"
#include "support/World.h"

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
    now_ = ShanghaiSeconds(2026, 6, 15, 10);
    services::ServicesOptions options;
    options.dataDir = servicesDir_.Path();
    // The packaged services settings, as a test edits them.
    auto settings = nlohmann::json::parse(*engine::files::ReadAll(
        std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json"));
    EditServicesSettings(settings);
    options.settingsFile = servicesDir_.Path() + "/settings.json";
    ASSERT_TRUE(engine::files::WriteAtomic(options.settingsFile, settings.dump()));
    options.clock = [this] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(now_.load()));
    };
    EditServicesOptions(options);
    server_ = std::make_unique<services::ServicesServer>(options);
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override {
    StopGame();
    server_->Stop();
  }

  // A fresh run of the game on a new device (a data folder of its own) with what `options` adds:
  // the start-up components of the server work, the configuration's server clock taken from the
  // "Date" header of the CDN document, and the device's save file loaded.
  void StartGame(testing_support::WorldOptions options = {}) {
    StopGame();
    world_ = std::make_unique<testing_support::World>(
        options.TimeZone("Asia/Shanghai")
            .ServerAt(server_->BaseUrl())
            .Setting("adNetworkUrl", server_->BaseUrl())
            .Setting("wechatServiceUrl", server_->BaseUrl())
            .Services(testing_support::kServerServices | testing_support::kLevelManager)
            .SaveFileUnread()
            .Config(&config_)
            .Popups());
    app_ = &world_->app;
    xml_ = world_->xml;
    net_ = world_->net;
    web_ = world_->web;
    record_ = world_->record;
    levels_ = world_->levels;
    TakeServerClock();
    world_->ReadSaveFile();
  }
  void StopGame() { world_.reset(); }
  // Changes the services' settings, and their options, before they start.
  virtual void EditServicesSettings(nlohmann::json&) {}
  virtual void EditServicesOptions(services::ServicesOptions&) {}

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
    world_->SetServerTime(CFunc::ObjToDateTime(date));
  }

  // A WeChat code of the account from the WeChat service, as the stand-in gets it. The player
  // carries the account's WeChat credential (the install secret) from device to device.
  std::string WeChatCode(const std::string& account, const std::string& nickname) {
    const std::string file =
        app_->PersistentDataPath() + "/" + bridge::standin::WechatStandin::kInstallFile;
    if (auto held = wechatInstalls_.find(account); held != wechatInstalls_.end())
      engine::files::WriteAtomic(file, held->second, true);
    std::string code = testing_support::WechatCodeFor(*app_, server_->BaseUrl(), account, nickname);
    if (auto kept = engine::files::ReadAll(file)) wechatInstalls_[account] = *kept;
    return code;
  }

  // Logs in and waits for the four sign-in replies (applied or failed).
  bool SignIn(const std::string& account, const std::string& nickname = "小明") {
    net_->WxLogin(WeChatCode(account, nickname));
    return StepUntil([&] { return net_->loadOkNum + net_->errorNum >= net_->maxNum; }) &&
           StepUntil([&] { return Idle(); });
  }

  // No request of the network manager under way.
  bool Idle() const { return world_->Idle(); }
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 10) {
    return world_->StepUntil(pred, realSeconds);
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
    std::optional<UserContentInfoRecords> out;
    auto reply = [&](int32_t code, const std::string&, const nlohmann::json& records,
                     const nlohmann::json&) {
      got = true;
      if (code == 6000) out = RecordReader::Read<UserContentInfoRecords>(records);
    };
    web_->StartRoutine(web_->GetQueue(nullptr, "/user/content/info", reply));
    if (!StepUntil([&] { return got; })) return std::nullopt;
    return out;
  }

  testing_support::TempDir servicesDir_;
  std::map<std::string, std::string> wechatInstalls_;  // account -> its install file
  std::atomic<long long> now_{0};
  std::unique_ptr<services::ServicesServer> server_;
  testing_support::LogCapture log_;
  configJson config_;
  std::unique_ptr<testing_support::World> world_;
  engine::App* app_ = nullptr;
  XMLRoot* xml_ = nullptr;
  NetworkManager* net_ = nullptr;
  CWebRequest* web_ = nullptr;
  UserDataStorage* record_ = nullptr;
  LevelManager* levels_ = nullptr;
};

}  // namespace integration
