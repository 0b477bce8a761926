// The ad controller in a fresh App: the ad bridge on the scripted ad network stand-in, the
// player record and the analytics catalogue, the hint toast and the tip popup without layout,
// a server clock pinned by the configuration loader, and the network manager (its requests go
// to a loopback port nobody answers, so a packet request is only looked at, never granted).
// The red-packet tests use it too.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/AdsStandin.h"
#include "engine/App.h"
#include "engine/Object.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/NetworkScreens.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "support/TempDir.h"

namespace ad_world {

using bridge::standin::AdsStandin;
using Json = nlohmann::json;
using Format = AdsStandin::Format;

constexpr float kDt = 1.f / 60;
constexpr int kFrames = 60 * 120;

struct AdWorld {
  testing_support::TempDir dir;
  configJson config;
  std::unique_ptr<engine::App> app;
  ORBSDK::AdsManager* ads = nullptr;
  CVemora* vemora = nullptr;
  UIMain* main = nullptr;
  UserDataStorage* record = nullptr;
  NetworkManager* net = nullptr;
  XMLRoot* xml = nullptr;
  NetworkScreens screens;

  // serverUrl: where the network manager sends its requests ("" = a port that refuses).
  explicit AdWorld(const std::string& serverUrl = "") {
    app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir.Path()});
    app->OverrideSetting("formalUrl", serverUrl.empty() ? "http://127.0.0.1:9" : serverUrl);
    configJson::Use(&config);
    engine::Object* rootObj = app->CreateObject("gameRoot");
    xml = &rootObj->AddComponent<XMLRoot>();
    rootObj->AddComponent<CAnalytics>();
    net = &rootObj->AddComponent<NetworkManager>();
    net->screens = &screens;
    net->InitNetworkManager();
    rootObj->AddComponent<CWebRequest>().screens = &screens;
    record = &rootObj->AddComponent<UserDataStorage>();
    record->InitUserData();
    // 2026-06-15 10:00 on the device's clock.
    xml->serverTime = std::chrono::system_clock::time_point(std::chrono::seconds(1781488800));
    xml->startTime = app->Time();
    main = &app->CreateObject("uiMain")->AddComponent<UIMain>();
    app->CreateObject("tipsUI")->AddComponent<TipsUI>();
    app->CreateObject("uiTextHint")->AddComponent<UITextHint>();
    ads = &app->CreateObject(ORBSDK::AdsManager::kObjectName)->AddComponent<ORBSDK::AdsManager>();
    vemora = &app->CreateObject("CVemora")->AddComponent<CVemora>();
    AdsStandin::Script script;
    script.initDelaySeconds = 0.1f;
    script.loadDelaySeconds = 0.2f;
    script.rewardSeconds = 1;
    script.interstitialSeconds = 1;
    script.closeAfterSeconds = 0.5f;
    script.ecpm = "10";
    Network().SetScript(script);
    app->Step(kDt);  // starts: the controller subscribes to the bridge
  }

  AdsStandin& Network() { return *AdsStandin::Current(); }

  // Starts the ad library and waits until the full-screen formats are in.
  void StartAds() {
    ads->Init();
    ASSERT_TRUE(app->StepUntil([&] { return ads->isInitAdsSucceed; }, kFrames, kDt));
    ASSERT_TRUE(app->StepUntil(
        [&] { return Network().IsLoaded(Format::Reward) || !Network().GetScript().fill[4]; },
        kFrames, kDt));
    app->StepSeconds(0.5f, kDt);
  }
  void Wait(float seconds) { app->StepSeconds(seconds, kDt); }

  // Names of the analytics events sent through the bridge, in order.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& c : bridge::java::JavaEnv::Get().CallsOf("logThinkingDataEvent"))
      out.push_back(c.args.empty() ? "" : c.args[0].AsString());
    return out;
  }
  size_t EventCount(const std::string& name) const {
    auto e = Events();
    return static_cast<size_t>(std::count(e.begin(), e.end(), name));
  }
  std::vector<std::string> ReYun() const {
    std::vector<std::string> out;
    for (const auto& c : bridge::java::JavaEnv::Get().CallsOf("setTrackingEvent"))
      out.push_back(c.args.empty() ? "" : c.args[0].AsString());
    return out;
  }
  // The catalogue's event calls of one name (their properties).
  std::vector<Json> Calls(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& [n, args] : CAnalytics::inst->calls)
      if (n == name) out.push_back(args);
    return out;
  }
  size_t JavaCalls(const std::string& method) const {
    return bridge::java::JavaEnv::Get().CallsOf(method).size();
  }
  std::vector<bridge::java::JavaCall> CallsOf(const std::string& method) const {
    return bridge::java::JavaEnv::Get().CallsOf(method);
  }
  void ClearRecords() {
    bridge::java::JavaEnv::Get().ClearCalls();
    CAnalytics::inst->calls.clear();
  }
  std::string Hint() const { return UITextHint::inst ? UITextHint::inst->topTxt : ""; }
  std::string Tip() const { return TipsUI::inst ? TipsUI::inst->contentText : ""; }
  bool InPlaces(const std::string& place) const {
    return std::find(main->endPos.begin(), main->endPos.end(), place) != main->endPos.end();
  }
  // A date-time some whole seconds after the server clock's next whole second, in the record's
  // own text form (so the time left is those seconds and a fraction).
  std::string ServerDatePlus(int seconds) const {
    const auto next = std::chrono::ceil<std::chrono::seconds>(Fun::GetServerDate());
    std::string text = CFunc::DateTime2Str(next + std::chrono::seconds(seconds));
    std::replace(text.begin(), text.end(), '-', '/');
    return text;
  }
};

}  // namespace ad_world
