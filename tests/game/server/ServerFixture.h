// A fresh App with the request layer and the legacy record it reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/App.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/NetworkScreens.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"
#include "support/LogCapture.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

namespace server_test {

struct Reply {
  int32_t state = -1;
  std::string msg;
  nlohmann::json data;
  nlohmann::json custom;
};

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<engine::App>(engine::AppOptions{.persistentDir = dir.Path()});
    engine::Object* root = app->CreateObject("gameRoot");
    root->AddComponent<XMLRoot>();
    root->AddComponent<CAnalytics>();
    NetworkManager& net = root->AddComponent<NetworkManager>();
    net.screens = &screens;
    net.InitNetworkManager();
    configJson::Use(&config);
    web = &root->AddComponent<CWebRequest>();
    web->screens = &screens;
    root->AddComponent<DB>().initDB();
    ASSERT_NE(UserData::inst, nullptr);
  }
  // The peer stops serving first: a handler still running must not outlive what it writes.
  void TearDown() override {
    server.Stop();
    app.reset();
  }

  void PointAt(const std::string& baseUrl) { app->OverrideSetting("formalUrl", baseUrl); }

  // Starts a request routine and steps frames until its callback ran (a few real seconds at most).
  template <class MakeRoutine>
  std::optional<Reply> Run(MakeRoutine make, double realSeconds = 4) {
    auto got = std::make_shared<std::optional<Reply>>();
    WebSaveQueBack cb = [got](int32_t s, const std::string& m, const nlohmann::json& d,
                              const nlohmann::json& c) {
      *got = Reply{s, m, d, c};
    };
    web->StartRoutine(make(cb));
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    while (!got->has_value() && std::chrono::steady_clock::now() < deadline) app->Step(1.f / 60);
    return *got;
  }

  testing_support::TempDir dir;
  testing_support::LogCapture log;
  testing_support::ScriptedServer server;  // a peer scripted by each test
  configJson config;
  NetworkScreens screens;
  std::unique_ptr<engine::App> app;
  CWebRequest* web = nullptr;
};

}  // namespace server_test
