// Runs of the game's start-up pieces on one temporary data folder: the download queue, the
// server clock, the event catalogue, the configuration loader, the application root, the legacy
// store and the network-error dialog, with the device clock pinned and the error log captured.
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
#include "support/World.h"

namespace testing_support {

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
  void TearDown() override { world.reset(); }

  // A new run of the game on the same data folder; packagedDir replaces the packaged resources.
  void StartApp(const std::string& packagedDir = "") {
    world.reset();
    auto options = WorldOptions()
                       .DataDir(dir.Path())
                       .Clock([this] { return now; })
                       .Services(kWWWRoot | kFunManager | kCAnalytics | kXMLRoot | kDB)
                       .SaveFileUnread()
                       .Config(nullptr);  // the loader puts in the one it loads
    if (!packagedDir.empty()) options.PackagedDir(packagedDir);
    world = std::make_unique<World>(options);
    app = &world->app;
    www = world->www;
    clock = world->clock;
    analytics = world->analytics;
    loader = world->xml;
    game = world->root;
    db = world->db;
    // The ad logic answers the distribution channel.
    app->CreateObject("CVemora")->AddComponent<CVemora>();
    engine::Object* dialog = app->CreateObject("uiNetErr");
    netErr = &dialog->AddComponent<UINetErr>();
    dialog->SetActive(false);
  }

  void PointCdnAt(const std::string& base) { app->OverrideSetting("_resUrl", base); }
  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 10) {
    return world->StepUntil(pred, realSeconds);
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
  std::vector<nlohmann::json> LoadErrors() const { return world->Calls("AppLoadErrEvent"); }

  // Starts a load and steps until it handed over or failed (for realSeconds at most).
  void RunLoad(double realSeconds = 10) {
    const size_t errorsBefore = LoadErrors().size();
    const int overBefore = StartSteps("load_cdn_pkg");
    loader->LoadCdnVer();
    ASSERT_TRUE(StepUntil(
        [&] {
          return StartSteps("load_cdn_pkg") > overBefore || LoadErrors().size() > errorsBefore;
        },
        realSeconds));
  }

  std::string CachePath() const { return tbl_db::FilePath("zh_android"); }
  // Plants a cached copy holding this JSON text, scrambled as the loader writes it.
  void PlantCache(const std::string& json) const { ASSERT_TRUE(tbl_db::save(json, "zh_android")); }

  TempDir dir;
  LogCapture log;
  DateTime now = CFunc::ObjToDateTime(std::string("2026-12-23 09:30:00"));
  std::unique_ptr<World> world;
  engine::App* app = nullptr;
  WWWRoot* www = nullptr;
  FunManager* clock = nullptr;
  CAnalytics* analytics = nullptr;
  XMLRoot* loader = nullptr;
  gameRoot* game = nullptr;
  DB* db = nullptr;
  UINetErr* netErr = nullptr;  // the network-error dialog, hidden
};

}  // namespace testing_support
