// The network manager with the player record and the screens its handlers call, against a
// scripted game server that answers each path with a set envelope and notes every request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "game/account/LoginUI.h"
#include "game/ads/CVemora.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/maze/GameUI.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"

namespace server_test {

// One request as the scripted server saw it.
struct Seen {
  std::string method, path, body;
  std::map<std::string, std::string> params;
};

class ApiFixture : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    engine::Object* root = app->Find("gameRoot");
    net = NetworkManager::inst;
    record = &root->AddComponent<UserDataStorage>();
    app->CreateObject("UIMain")->AddComponent<UIMain>();
    tips = &app->CreateObject("tipsUI")->AddComponent<TipsUI>();
    hint = &app->CreateObject("uiTextHint")->AddComponent<UITextHint>();
    gameUI = &app->CreateObject("gameUI")->AddComponent<GameUI>();
    purse = &app->CreateObject("myPurseUI")->AddComponent<MyPurseUI>();
    piggy = &app->CreateObject("piggyBankUI")->AddComponent<PiggyBankUI>();
    packet = &app->CreateObject("envelopeUI")->AddComponent<RedEnvelopeUI>();
    withdrawals = &app->CreateObject("withdrawalsUI")->AddComponent<WithdrawalsUI>();
    verification = &app->CreateObject("verificationUI")->AddComponent<VerificationUI>();
    login = &app->CreateObject("loginUI")->AddComponent<LoginUI>();
    vemora = &app->CreateObject("CVemora")->AddComponent<CVemora>();

    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      Seen seen{req.method, req.path, req.body, {}};
      for (const auto& [k, v] : req.params) seen.params[k] = v;
      seen_.push_back(seen);
      if (req.path == holdPath_) {
        held_ += 1;
        released_.wait(lock, [this] { return !holding_; });
      }
      auto it = answers_.find(req.path);
      res.set_content(it != answers_.end() ? it->second : Envelope(6000, "success", nullptr),
                      "application/json;charset=utf-8");
    };
    server.Routes().Get(".*", handle);
    server.Routes().Post(".*", handle);
    server.Start();
    PointAt(server.Url());
  }
  void TearDown() override {
    Release();
    app.reset();
    server.Stop();
  }

  static std::string Envelope(int32_t code, const std::string& msg, const nlohmann::json& records) {
    return nlohmann::json{{"code", code}, {"msg", msg}, {"records", records}}.dump();
  }
  void Answer(const std::string& path, int32_t code, const nlohmann::json& records,
              const std::string& msg = "") {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = Envelope(code, code == 6000 && msg.empty() ? "success" : msg, records);
  }
  // Replies to this path wait until Release.
  void Hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdPath_ = path;
    holding_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      holding_ = false;
    }
    released_.notify_all();
  }
  int HeldCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }
  std::vector<Seen> Requests(const std::string& path = "") {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (path.empty() || s.path == path) out.push_back(s);
    return out;
  }

  // Steps frames until pred holds (a few seconds of real time at most).
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app->Step(1.f / 60);
    }
    return true;
  }
  // No request of the network manager is under way.
  bool Idle() const { return app->Routines().Count(net) == 0; }
  bool Settle() {
    return StepUntil([this] { return Idle(); });
  }
  // Starts counting a sign-in load without sending its reads.
  void Counting() {
    net->needLoadOk = true;
    net->loadOkNum = 0;
    net->errorNum = 0;
  }
  // Calls made to the event catalogue under that name.
  std::vector<nlohmann::json> Calls(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& [n, args] : CAnalytics::inst->calls)
      if (n == name) out.push_back(args);
    return out;
  }

  NetworkManager* net = nullptr;
  UserDataStorage* record = nullptr;
  TipsUI* tips = nullptr;
  UITextHint* hint = nullptr;
  GameUI* gameUI = nullptr;
  MyPurseUI* purse = nullptr;
  PiggyBankUI* piggy = nullptr;
  RedEnvelopeUI* packet = nullptr;
  WithdrawalsUI* withdrawals = nullptr;
  VerificationUI* verification = nullptr;
  LoginUI* login = nullptr;
  CVemora* vemora = nullptr;

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, std::string> answers_;
  std::vector<Seen> seen_;
  std::string holdPath_;
  bool holding_ = false;
  int held_ = 0;
};

}  // namespace server_test
