#include "bridge/standin/ActivityStandin.h"

#include "bridge/standin/WechatStandin.h"

namespace bridge::standin {

java::JavaValue ActivityObject::Invoke(const std::string& method, const java::JavaArgs&) {
  if (method == "getApplicationContext") {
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
  return {};
}

java::JavaValue PlayerClassStandin::GetStatic(const std::string& field) {
  if (field == "currentActivity") {
    if (!activity_) activity_ = std::make_shared<ActivityObject>();
    return activity_;
  }
  return {};
}

}  // namespace bridge::standin
