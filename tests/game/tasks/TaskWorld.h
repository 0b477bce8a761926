// The task panel on the shipped layout with the panels its go buttons open (the check-in and the
// piggy bank) and the red packet its claims open, the player record, the ad controller on the
// scripted ad network and a scripted game server that grants every video packet.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/standin/AdsStandin.h"
#include "game/ads/CVemora.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/tasks/AchieveOne.h"
#include "game/tasks/TaskOne.h"
#include "game/tasks/TaskUI.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace task_test {

using Json = nlohmann::json;
constexpr float kDt = testing_support::World::kDt;

struct TaskWorld : testing_support::World {
  TaskUI* tasks = nullptr;
  DailyUI* daily = nullptr;
  PiggyBankUI* piggy = nullptr;
  RedEnvelopeUI* packet = nullptr;

  TaskWorld()
      : World(
            testing_support::WorldOptions()
                .Screen(720, 1280)
                .CaptureLog()
                .ScriptedServer()
                .Services(testing_support::kServerServices | testing_support::kMusicManager)
                // 2026-06-15 10:00 on the device's clock.
                .ServerTime(std::chrono::system_clock::time_point(std::chrono::seconds(1781488800)))
                .ShippedLayout({"taskUI", "dailyUI", "piggyUI", "packetUI", "tipsUI", "uiTextHint"})
                .Main()
                .Popups()
                .Ads()) {
    tasks = Attach<TaskUI>("taskUI");
    daily = Attach<DailyUI>("dailyUI");
    piggy = Attach<PiggyBankUI>("piggyUI");
    packet = Attach<RedEnvelopeUI>("packetUI");
    record->hasFristShowAdFree = true;
    server->Answer("/redPacket/drawAppoint/v2", 6000,
                   {{"coinAmount", 250}, {"coinFreeze", 62}, {"awardFlag", true}});
    app.Step(kDt);
  }

  // The lists read as the game screen's start reads them, and the panel opened.
  void Open() {
    tasks->InitTaskJson();
    tasks->InitAchieveJson();
    tasks->CheckState();
    tasks->InitTaskUI();
    app.Step(kDt);
  }
  // The rows by goal number.
  TaskOne& Task(int32_t index) { return *tasks->taskOnes.at(static_cast<size_t>(index)); }
  AchieveOne& Achieve(int32_t index) { return *tasks->achieveOnes.at(static_cast<size_t>(index)); }
  static std::string TaskPath(int32_t index, const std::string& element) {
    return "taskOne" + std::to_string(index + 1) + "/" + element;
  }
  static std::string AchievePath(int32_t index, const std::string& element) {
    return "achieveOne" + std::to_string(index + 1) + "/" + element;
  }
  // Opens the packet on screen, watches its video and waits for the opened page.
  bool WatchPacket() {
    Tap("packetUI/getBtn");
    return StepUntil([&] { return packet->getObjShown; }) && Settle();
  }
  // The documents sent with "/user/content/update" under that member ("content1", "content2").
  std::vector<Json> Sent(const std::string& member) {
    return server->JsonFields("/user/content/update", member);
  }
};

}  // namespace task_test
