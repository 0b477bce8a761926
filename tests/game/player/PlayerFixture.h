// Runs of the game on one data folder and a pinned device clock (Shanghai time) with the
// start-up components the device save file works with, the error log captured across runs,
// a game server that refuses every request, and helpers to read and plant the file.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/App.h"
#include "engine/Files.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/gameRoot.h"
#include "game/config/configJson.h"
#include "game/player/DB.h"
#include "game/player/UserData.h"
#include "game/player/tbl_db.h"
#include "game/server/NetworkManager.h"
#include "game/util/Fun.h"
#include "support/LogCapture.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "support/World.h"

namespace player_test {

using DateTime = std::chrono::system_clock::time_point;

// Shanghai has kept UTC+8 without summer time since 1992.
inline DateTime Shanghai(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{mo} / day{d}} + hours{h - 8} + minutes{mi} + seconds{s};
}

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A game server that notes the path of every request and refuses it.
    auto note = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(pathsMutex_);
      paths_.push_back(req.path);
      res.set_content(R"({"code":4001,"msg":"no token","records":null})", "application/json");
    };
    server_.Routes().Get(".*", note);
    server_.Routes().Post(".*", note);
    server_.Start();
    StartApp(now_);
  }
  void TearDown() override {
    world_.reset();
    // Stops serving before the request log its handler writes goes with the fixture.
    server_.Stop();
  }

  // A new run of the game on the same data folder, with the device clock at `now`.
  void StartApp(DateTime now) {
    world_.reset();
    now_ = now;
    world_ = std::make_unique<testing_support::World>(
        testing_support::WorldOptions()
            .DataDir(dir_.Path())
            .TimeZone("Asia/Shanghai")
            .Clock([this] { return now_; })
            .ServerAt(server_.Url())
            .Services(testing_support::kDB | testing_support::kCAnalytics |
                      testing_support::kCWebRequest | testing_support::kXMLRoot |
                      testing_support::kNetworkManager)
            .SaveFileUnread()
            .Config(&config_));
    analytics_ = world_->analytics;
    net_ = world_->net;
    game_ = world_->root;
    db_ = world_->db;
    // The ad logic answers the distribution channel.
    world_->app.CreateObject("CVemora")->AddComponent<CVemora>();
  }

  // What the configuration finishing step does: load the record, then set up the player.
  void Load() {
    db_->initDB();
    game_->initPlayerData();
  }

  UserData& User() { return *UserData::inst; }
  engine::App& App() { return world_->app; }

  std::string RecordPath() const { return tbl_db::FilePath(UserData::kType); }
  bool RecordExists() const { return engine::files::Exists(RecordPath()); }
  std::string RawFile() const { return engine::files::ReadAll(RecordPath()).value_or(""); }
  // The file as the store reads it back, parsed.
  nlohmann::json ReadRecord() const { return nlohmann::json::parse(tbl_db::read(UserData::kType)); }
  // Plants a record file holding this JSON text, scrambled as the store writes it.
  void PlantRecord(const std::string& json) const {
    ASSERT_TRUE(tbl_db::save(json, UserData::kType));
  }
  void PlantRaw(const std::string& bytes) const {
    ASSERT_TRUE(engine::files::WriteAtomic(RecordPath(), bytes));
  }
  int32_t DayOf(DateTime t) const { return static_cast<int32_t>(Fun::TimeCycle(t, 86400)); }

  // Steps frames until the record file exists (at most `seconds` of game time).
  bool StepUntilWritten(float seconds) {
    return App().StepUntil([this] { return RecordExists(); }, static_cast<int>(seconds * 60) + 1);
  }
  // User properties reported under that name, in order.
  std::vector<nlohmann::json> Reported(const std::string& name) const {
    return world_->Reported(name);
  }
  // Every user property that reached the analytics bridge (name and value), in order.
  std::vector<std::pair<std::string, nlohmann::json>> UserProperties() const {
    std::vector<std::pair<std::string, nlohmann::json>> out;
    for (const auto& call : world_->JavaCalls("setThinkingDataUserProperty")) {
      const nlohmann::json props = nlohmann::json::parse(call.args.at(0).AsString());
      for (const auto& [key, value] : props.items()) out.emplace_back(key, value);
    }
    return out;
  }
  std::string Log() const { return log_.Text(); }
  // Paths the game server has been asked for so far, in arrival order.
  std::vector<std::string> ServerPaths() {
    std::lock_guard<std::mutex> lock(pathsMutex_);
    return paths_;
  }
  // Requests the network manager has under way.
  size_t RequestsUnderWay() const { return world_->app.Routines().Count(net_); }

  testing_support::TempDir dir_;
  testing_support::ScriptedServer server_;
  std::mutex pathsMutex_;
  std::vector<std::string> paths_;
  DateTime now_ = Shanghai(2026, 12, 23, 9, 30, 0);
  testing_support::LogCapture log_;
  configJson config_;
  std::unique_ptr<testing_support::World> world_;
  CAnalytics* analytics_ = nullptr;
  NetworkManager* net_ = nullptr;
  gameRoot* game_ = nullptr;
  DB* db_ = nullptr;
};

}  // namespace player_test
