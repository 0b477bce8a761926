// The check-in and the piggy bank on the shipped layout with the red packet the check-in opens
// and the busy overlay of the piggy bank's take, the player record, the ad controller on the
// scripted ad network and a scripted game server that grants every video packet.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/app/UIMain.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyOne.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/NetworkManager.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace day_test {

using Json = nlohmann::json;
constexpr float kDt = testing_support::World::kDt;

struct DayWorld : testing_support::World {
  DailyUI* daily = nullptr;
  PiggyBankUI* piggy = nullptr;
  RedEnvelopeUI* packet = nullptr;

  explicit DayWorld(testing_support::WorldOptions options = {})
      : World(
            options.Screen(720, 1280)
                .ScriptedServer()
                .Services(testing_support::kServerServices | testing_support::kMusicManager)
                // 2026-06-15 10:00 on the device's clock.
                .ServerTime(std::chrono::system_clock::time_point(std::chrono::seconds(1781488800)))
                .ShippedLayout({"dailyUI", "piggyUI", "packetUI", "tipsUI", "uiTextHint", "loadUI"})
                .Main()
                .Popups()
                .Ads()) {
    daily = Attach<DailyUI>("dailyUI");
    piggy = Attach<PiggyBankUI>("piggyUI");
    packet = Attach<RedEnvelopeUI>("packetUI");
    main->loadUI = Element("loadUI");
    main->ShowLoadUI(false);
    record->hasFristShowAdFree = true;
    server->Answer("/redPacket/drawAppoint/v2", 6000,
                   {{"coinAmount", 250}, {"coinFreeze", 62}, {"awardFlag", true}});
    app.Step(kDt);
  }

  // The piggy bank's amounts as the last account reply gave them.
  void Piggy(float yesterday, float today) {
    record->userYestodayPiggyNum = yesterday;
    record->userTodayPiggyNum = today;
  }
  // The day cells whose checked-in mark shows, by day number.
  std::vector<int32_t> MarkedDays() {
    std::vector<int32_t> days;
    for (int32_t k = 1; k <= DailyUI::kCycleDays; ++k)
      if (Shown("dailyOne" + std::to_string(k) + "/checkedIcon")) days.push_back(k);
    return days;
  }
  // The documents sent with "/user/content/update" under that member ("content1", "content2").
  std::vector<Json> Sent(const std::string& member) {
    return server->JsonFields("/user/content/update", member);
  }
};

}  // namespace day_test
