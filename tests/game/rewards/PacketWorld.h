// The red-packet panel on the shipped layout (that panel only), with the ad controller on the
// scripted ad network, the player record, the hint toast and the tip popup, a pinned server
// clock and a game server (by default a loopback port nobody answers). The level select's task
// and check-in buttons stand alone (hidden) for the first packet to show.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/standin/AdsStandin.h"
#include "engine/ui/Button.h"
#include "game/ads/CVemora.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/config/configJson.h"
#include "game/maze/LevelSelectUI.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace packet_test {

using Json = nlohmann::json;
using Format = bridge::standin::AdsStandin::Format;
using PacketServer = testing_support::EnvelopeServer;
constexpr float kDt = testing_support::World::kDt;

struct PacketWorld : testing_support::World {
  RedEnvelopeUI* packet = nullptr;
  LevelSelectUI* select = nullptr;

  explicit PacketWorld(const std::string& serverUrl = "http://127.0.0.1:9")
      : World(
            testing_support::WorldOptions()
                .Screen(720, 1280)
                .ServerAt(serverUrl)
                .Services(testing_support::kCAnalytics | testing_support::kCWebRequest |
                          testing_support::kXMLRoot | testing_support::kNetworkManager |
                          testing_support::kUserDataStorage)
                // 2026-06-15 10:00 on the device's clock.
                .ServerTime(std::chrono::system_clock::time_point(std::chrono::seconds(1781488800)))
                .ShippedLayout({"packetUI"})
                .Main()
                .Popups()
                .Ads()) {
    packet = Attach<RedEnvelopeUI>("packetUI");
    engine::Object* selectObj = app.CreateObject("levelSelect");
    for (const char* name : {"taskBtn", "dailyBtn"}) {
      engine::Object* b = selectObj->CreateChild(name);
      b->AddComponent<engine::ui::Button>();
      b->SetActive(false);
    }
    select = &selectObj->AddComponent<LevelSelectUI>();
    app.Step(kDt);
  }
};

}  // namespace packet_test
