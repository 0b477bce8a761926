// The ad controller in a fresh App: the ad bridge on the scripted ad network stand-in, the
// player record and the analytics catalogue, the hint toast and the tip popup without layout,
// a pinned server clock, and the network manager (its requests go to a loopback port nobody
// answers, so a packet request is only looked at, never granted).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/standin/AdsStandin.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/app/UIMain.h"
#include "game/config/configJson.h"
#include "game/player/UserDataStorage.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "support/World.h"

namespace ad_world {

using bridge::standin::AdsStandin;
using Json = nlohmann::json;
using Format = AdsStandin::Format;

constexpr float kDt = testing_support::World::kDt;
constexpr int kFrames = 60 * 120;

struct AdWorld : testing_support::World {
  AdWorld()
      : World(
            testing_support::WorldOptions()
                .ServerAt("http://127.0.0.1:9")
                .Services(testing_support::kCAnalytics | testing_support::kCWebRequest |
                          testing_support::kXMLRoot | testing_support::kNetworkManager |
                          testing_support::kUserDataStorage)
                // 2026-06-15 10:00 on the device's clock.
                .ServerTime(std::chrono::system_clock::time_point(std::chrono::seconds(1781488800)))
                .Main()
                .Popups()
                .Ads()) {
    app.Step(kDt);  // starts: the controller subscribes to the bridge
  }

  // Names of the tracking events sent through the bridge, in order.
  std::vector<std::string> ReYun() const {
    std::vector<std::string> out;
    for (const auto& c : JavaCalls("setTrackingEvent"))
      out.push_back(c.args.empty() ? "" : c.args[0].AsString());
    return out;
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
