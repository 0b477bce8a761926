// The game in the benchmarks, as the headless desktop game runs it: stand-in services set up
// as its embedded ones, and every outside service the game asks (game server, configuration
// documents, anti-addiction check, ad network, WeChat) at their one address.
#pragma once

#include <string>

#include "engine/App.h"
#include "services/ServicesServer.h"

// Headless game time runs ahead of the wall clock: the ad network's minimum watch time and the
// level plausibility rule are off, as for the headless game's embedded services.
inline services::ServicesOptions HeadlessServicesOptions(const std::string& dataDir) {
  services::ServicesOptions so;
  so.dataDir = dataDir;
  so.adMinWatchSeconds = 0;
  so.secondsPerLevel = 0;
  return so;
}

inline void PointGameAtServices(engine::App& app, const std::string& url) {
  for (const char* key :
       {"formalUrl", "_resUrl", "antiAddictionUrl", "adNetworkUrl", "wechatServiceUrl"})
    app.OverrideSetting(key, url);
}
