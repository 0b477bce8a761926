// A fresh run of the game's start-up pieces on a temporary data folder: the download queue, the
// server clock, the event catalogue, the configuration loader, the application root and the
// legacy store and the network-error dialog, with the device clock pinned and the error log
// captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Files.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/UINetErr.h"
#include "game/app/gameRoot.h"
#include "game/config/WWWRoot.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/player/tbl_db.h"
#include "game/util/CFunc.h"
#include "game/util/FunManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace config_test {

using DateTime = std::chrono::system_clock::time_point;

// A port on which nothing listens: every request to it fails at once.
inline constexpr const char* kRefusedUrl = "http://127.0.0.1:1";

inline std::string ShippedDocument() {
  return engine::files::ReadAll(std::string(RP_SOURCE_DATA_DIR) + "/cdn/zh_android/game.json")
      .value_or("");
}

class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override { StartApp(); }
  void TearDown() override { app.reset(); }

  // A new run of the game on the same data folder; packagedDir replaces the packaged resources.
  void StartApp(const std::string& packagedDir = "") {
    app.reset();
    engine::AppOptions options{.persistentDir = dir.Path()};
    if (!packagedDir.empty()) {
      options.packagedDir = packagedDir;
      options.settingsFile = std::string(RP_SOURCE_DATA_DIR) + "/settings.json";
    }
    app = std::make_unique<engine::App>(options);
    app->SetWallClock([this] { return now; });
    engine::Object* root = app->CreateObject("gameRoot");
    www = &root->AddComponent<WWWRoot>();
    clock = &root->AddComponent<FunManager>();
    analytics = &root->AddComponent<CAnalytics>();
    loader = &root->AddComponent<XMLRoot>();
    game = &root->AddComponent<gameRoot>();
    loader->screens = game;
    db = &root->AddComponent<DB>();
    // The ad logic answers the distribution channel.
    app->CreateObject("CVemora")->AddComponent<CVemora>();
    engine::Object* dialog = app->CreateObject("uiNetErr");
    netErr = &dialog->AddComponent<UINetErr>();
    dialog->SetActive(false);
  }

  void PointCdnAt(const std::string& base) { app->OverrideSetting("_resUrl", base); }

  // Steps frames until pred holds, for a few real seconds at most.
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 8) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(realSeconds * 1000));
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app->Step(1.f / 60);
    }
    return true;
  }

  int StartSteps(const std::string& step) const {
    return static_cast<int>(
        std::count(analytics->appStartSteps.begin(), analytics->appStartSteps.end(), step));
  }
  // The load handed over to the start-up.
  bool HandedOver() const { return StartSteps("load_cdn_pkg") > 0; }
  // The load ended in the error dialog.
  bool Refused() const { return !LoadErrors().empty(); }
  // The "AppLoadErrEvent" events sent so far (their properties).
  std::vector<nlohmann::json> LoadErrors() const {
    std::vector<nlohmann::json> out;
    for (const auto& [name, props] : analytics->calls)
      if (name == "AppLoadErrEvent") out.push_back(props);
    return out;
  }

  // Starts a load and steps until it handed over or failed.
  void RunLoad() {
    const size_t errorsBefore = LoadErrors().size();
    const int overBefore = StartSteps("load_cdn_pkg");
    loader->LoadCdnVer();
    ASSERT_TRUE(StepUntil([&] {
      return StartSteps("load_cdn_pkg") > overBefore || LoadErrors().size() > errorsBefore;
    }));
  }

  std::string CachePath() const { return tbl_db::FilePath("zh_android"); }
  // Plants a cached copy holding this JSON text, scrambled as the loader writes it.
  void PlantCache(const std::string& json) const { ASSERT_TRUE(tbl_db::save(json, "zh_android")); }

  testing_support::TempDir dir;
  testing_support::LogCapture log;
  DateTime now = CFunc::ObjToDateTime(std::string("2026-12-23 09:30:00"));
  std::unique_ptr<engine::App> app;
  WWWRoot* www = nullptr;
  FunManager* clock = nullptr;
  CAnalytics* analytics = nullptr;
  XMLRoot* loader = nullptr;
  gameRoot* game = nullptr;
  DB* db = nullptr;
  UINetErr* netErr = nullptr;  // the network-error dialog, hidden
};

}  // namespace config_test
