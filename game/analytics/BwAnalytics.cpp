/*
 * Forwards analytics calls to one Java object by method name. Every report goes through Send,
 * which fetches the object and passes the arguments on in the order given. No state is held here
 * apart from the Java object kept by JavaEnv. List arguments are flattened to JSON text by
 * ArgsText before the call. InitBwAnalytics is the call that gives the client its context, app id
 * and server address.
 */
#include "game/analytics/BwAnalytics.h"

#include <nlohmann/json.hpp>

#include "bridge/java/JavaEnv.h"
#include "game/ads/AndroidManager.h"

namespace Brightwell {

namespace {
// Without the Java object the call is dropped and an empty value comes back, so callers need no
// check of their own. The method name is matched at run time, so a misspelling here is not caught
// by the C++ compiler.
bridge::java::JavaValue Send(const std::string& method, bridge::java::JavaArgs args = {}) {
  if (auto thinking = BwAnalytics::AnalyitcsInstance())
    return thinking->Call(method, std::move(args));
  return {};
}
}  // namespace

bridge::java::JavaObjectPtr BwAnalytics::AnalyitcsInstance() {
  // Keep gets the class name as its key and the lambda as the way to make the object when it has
  // none under that key.
  return bridge::java::JavaEnv::Get().Keep(kJavaClass, [] {
    return bridge::java::JavaClass(kJavaClass).CallStatic("instance").AsObject();
  });
}

bridge::java::JavaObjectPtr BwAnalytics::currentlyActivity() {
  return ORBSDK::AndroidManager::currentlyActivity();
}

std::string BwAnalytics::ArgsText(const std::vector<std::string>& args) {
  // The list a, b becomes ["a","b"], with quotes inside the items escaped. The JSON library's dump
  // throws on text that is not valid UTF-8, so the items must be UTF-8.
  return args.empty() ? "" : nlohmann::json(args).dump();
}

void BwAnalytics::InitBwAnalytics(const std::string& appName, const std::string& appId,
                                  const std::string& url) {
  // Checked up front so that the activity and its context are not asked for in vain.
  if (!AnalyitcsInstance()) return;
  auto activity = currentlyActivity();
  // Without an activity the context goes as an empty value and the start call is still made.
  bridge::java::JavaValue context =
      activity ? activity->Call("getApplicationContext") : bridge::java::JavaValue();
  Send("initThinkingData", {context, appName, appId, url});
}

void BwAnalytics::SetUserProperty(const std::string& userProperty, bool once) {
  Send("setUserProperty", {userProperty, once});
}

void BwAnalytics::UpdateTrackerNetwork(const std::string& network, const std::string& campaign,
                                       const std::string& adGroup, const std::string& creative) {
  Send("updateTrackerNetwork", {network, campaign, adGroup, creative});
}

std::string BwAnalytics::GetDeviceId() {
  return Send("getDistinctId").AsString();
}

void BwAnalytics::LogLaunchWithType(const std::string& type, const std::string& reason,
                                    const std::vector<std::string>& args) {
  Send("logLaunchEventWithType", {type, reason, ArgsText(args)});
}

void BwAnalytics::LogPageViewBeginEventWithPage(const std::string& page,
                                                const std::vector<std::string>& args) {
  Send("logPageViewBeginEventWithPage", {page, ArgsText(args)});
}

void BwAnalytics::LogPageViewEndEventWithPage(const std::string& page,
                                              const std::vector<std::string>& args) {
  Send("logPageViewEndEventWithPage", {page, ArgsText(args)});
}

void BwAnalytics::LogClickEventWithPage(const std::string& page, const std::string& container,
                                        const std::string& action,
                                        const std::vector<std::string>& args) {
  Send("logClickEventWithPage", {page, container, action, ArgsText(args)});
}

void BwAnalytics::LogShowEventWithPage(const std::string& page, const std::string& container,
                                       const std::string& action,
                                       const std::vector<std::string>& args) {
  Send("logShowEventWithPage", {page, container, action, ArgsText(args)});
}

void BwAnalytics::LogTaskEventWithPageNew(const std::string& page, const std::string& container,
                                          const std::string& action, bool status,
                                          const std::vector<std::string>& args) {
  // The Java names do not follow the C++ ones: this "New" variant calls logTaskEventWithPage,
  // while LogTaskEventWithPage below calls logTaskEventWithPageAds.
  Send("logTaskEventWithPage", {page, container, action, status, ArgsText(args)});
}

void BwAnalytics::LogTaskEventWithPage(const std::string& page, const std::string& container,
                                       const std::string& action, bool status,
                                       const std::string& args) {
  // args skips ArgsText here, because encoding it again would wrap text that is already finished
  // in another layer of quotes.
  Send("logTaskEventWithPageAds", {page, container, action, status, args});
}

void BwAnalytics::AddUserProperty(const std::string& userProperty) {
  Send("addUserProperty", {userProperty});
}

void BwAnalytics::UpdateUserProperty() {
  Send("updateUserProperty");
}

void BwAnalytics::ResetSession() {
  Send("resetSession");
}

void BwAnalytics::IncreaseRewardShowCount() {
  // The capital letter belongs to the Java method's name: the counters below differ in this, and
  // Java names are case-sensitive, so they must not be made uniform here alone.
  Send("IncreaseRewardShowCount");
}

void BwAnalytics::IncreaseInterstitialShowCount() {
  Send("increaseInterstitialShowCount");
}

void BwAnalytics::IncreaseNativeShowCount() {
  Send("IncreaseNativeShowCount");
}

void BwAnalytics::IncreaseBannerShowCount() {
  Send("IncreaseBannerShowCount");
}

void BwAnalytics::IncreaseSplashShowCount() {
  Send("IncreaseSplashShowCount");
}

}  // namespace Brightwell
