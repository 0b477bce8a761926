// The ad controller with the player record, the catalogue, the configuration loader and the
// network manager against a scripted game server, on the quick scripted ad network: what the
// eCPM bookkeeping and the account restriction send can be read from the server's requests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/standin/AdsStandin.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/app/TipsUI.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace ecpm_world {

using Json = nlohmann::json;

// The ad controller with the player record, the catalogue, the configuration loader and the
// network manager against a scripted game server.
struct BookWorld : testing_support::World {
  BookWorld()
      : World(
            testing_support::WorldOptions()
                .ScriptedServer()
                .Services(testing_support::kServerServices)
                .ServerTime(std::chrono::system_clock::time_point(std::chrono::seconds(1781488800)))
                .Main()
                .Popups()
                .Ads()) {
    app.Step(kDt);
  }
  // The query parameters of the requests to a path (without the package and version every
  // request carries), once every request is out.
  std::vector<std::map<std::string, std::string>> Sent(const std::string& path) {
    Settle();
    std::vector<std::map<std::string, std::string>> out;
    for (auto seen : server->Requests(path)) {
      seen.params.erase("pn");
      seen.params.erase("v");
      out.push_back(seen.params);
    }
    return out;
  }
  // blockExpirationTime as a block of that length from the server date now writes it.
  static std::string BlockedFor(std::chrono::seconds length) {
    return CFunc::DateTime2Str(Fun::GetServerDate() + length);
  }
  // The impression record the library sends.
  static std::string Impression(const std::string& adtype, const std::string& ecpm,
                                const std::string& unit = "unit_a") {
    return Json{{"adtype", adtype},
                {"networkName", "gdt"},
                {"instanceID", unit},
                {"ecpm", ecpm},
                {"scenes", ""}}
        .dump();
  }
};

}  // namespace ecpm_world
