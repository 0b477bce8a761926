/*
 * Answers the calls the game makes on its Android activity. The player class creates one activity
 * lazily and hands out that same object, both as the static field and through Current, so the
 * store lists set on it from outside are the ones Invoke reads and fills.
 */
#include "bridge/standin/ActivityStandin.h"

#include <algorithm>

#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"

namespace bridge::standin {

ActivityObject* ActivityObject::Current() {
  if (!engine::App::Current()) return nullptr;
  auto* player = java::JavaEnv::Get().Standin<PlayerClassStandin>(kPlayerClass);
  return player ? &player->Activity() : nullptr;
}

java::JavaValue ActivityObject::Invoke(const std::string& method, const java::JavaArgs& args) {
  if (method == "getApplicationContext") {
    // Made on the first request and reused, so callers see one context per activity.
    if (!context_) context_ = std::make_shared<java::JavaObject>(kContextClass);
    return context_;
  }
  // WeChat sign-in: the answer comes later as a message to the game's root object.
  if (method == "WechatLogin") {
    if (WechatStandin* wechat = WechatStandin::Current()) wechat->Login();
    return {};
  }
  if (method == "checkWXInstall") {
    WechatStandin* wechat = WechatStandin::Current();
    return java::JavaValue(static_cast<int32_t>(wechat && wechat->IsInstalled() ? 1 : 0));
  }
  // The first of the comma-separated store packages that is on the device; "" when none is.
  if (method == "checkStore") {
    const std::string stores = args.empty() ? std::string() : args[0].AsString();
    size_t start = 0;
    // The bound includes the end so the last name is read: "a,b" gives "a" at 0, "b" at 2, then
    // start is 4 and the loop ends. Empty text takes one pass and matches nothing.
    while (start <= stores.size()) {
      size_t comma = stores.find(',', start);
      if (comma == std::string::npos) comma = stores.size();
      const std::string store = stores.substr(start, comma - start);
      if (!store.empty() &&
          std::find(installedStores.begin(), installedStores.end(), store) != installedStores.end())
        return java::JavaValue(store);
      start = comma + 1;
    }
    return java::JavaValue(std::string());
  }
  if (method == "startShop") {
    // A call without arguments is noted as "".
    storesOpened.push_back(args.empty() ? std::string() : args[0].AsString());
    return {};
  }
  return {};
}

ActivityObject& PlayerClassStandin::Activity() {
  if (!activity_) activity_ = std::make_shared<ActivityObject>();
  return static_cast<ActivityObject&>(*activity_);
}

java::JavaValue PlayerClassStandin::GetStatic(const std::string& field) {
  if (field == "currentActivity") {
    // Makes sure the activity exists before the field is returned.
    Activity();
    return activity_;
  }
  return {};
}

}  // namespace bridge::standin
