/*
 * Logs every call bound for Adjust and answers the first valid start with an attribution. Start
 * loads what an earlier run saved, then hands over to the Answer routine, which waits, fills in
 * whatever is still lacking, saves it and sends the message. The adid and attribution are shared
 * state: getAdid reads them at any time, while Answer and LoadInstall set them.
 */
#include "bridge/standin/AdjustStandin.h"

#include <spdlog/spdlog.h>

#include "bridge/standin/InstallId.h"
#include "engine/App.h"
#include "engine/Files.h"

namespace bridge::standin {

namespace {

constexpr float kDefaultAttributionDelay = 1.5f;
// The members of an attribution besides the adid, in the order the SDK reports them.
constexpr const char* kTrackerMembers[] = {"trackerName", "network",  "campaign",
                                           "adgroup",     "creative", "clickLabel"};

const nlohmann::json& StandinSettings() {
  // The fallback is static because a reference to it is returned. Both branches yield a reference,
  // not a copy, so a find and an end taken from two calls belong to the same object.
  static const nlohmann::json none = nlohmann::json::object();
  engine::App* app = engine::App::Current();
  if (!app) return none;
  auto it = app->Settings().find("adjustStandin");
  return it != app->Settings().end() && it->is_object() ? *it : none;
}

std::string TextOf(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

AdjustStandin::AdjustStandin(std::shared_ptr<AttributionStream> stream)
    : stream_(std::move(stream)) {}

AdjustStandin* AdjustStandin::Current() {
  if (!engine::App::Current()) return nullptr;
  return java::JavaEnv::Get().Standin<AdjustStandin>(kAdjustClass);
}

java::JavaValue AdjustStandin::InvokeStatic(const std::string& method, const java::JavaArgs& args) {
  // The secret parts are masked in this written copy only; Start below still gets the original
  // arguments.
  nlohmann::ordered_json written = AttributionStream::Args(args);
  if (method == "start")
    for (size_t i = kSecretInfo1; i <= kSecretInfo4 && i < written.size(); ++i)
      written[i] = "<secret>";
  stream_->Write("adjust", method, std::move(written));
  if (method == "start") {
    Start(args);
    return {};
  }
  // Null until an adid is loaded from the install file or made by Answer.
  if (method == "getAdid") return adid_.empty() ? java::JavaValue() : java::JavaValue(adid_);
  return {};
}

void AdjustStandin::FromAnalytics(const std::string& method, const java::JavaArgs& args) {
  std::string event;
  if (engine::App* app = engine::App::Current();
      app && method == "logAdjustEvent" && !args.empty()) {
    const nlohmann::json& settings = app->Settings();
    const std::string sent = args[0].AsString();
    if (settings.contains("adjust") && settings["adjust"].is_object() &&
        settings["adjust"].contains("eventTokens") && settings["adjust"]["eventTokens"].is_object())
      for (const auto& [name, token] : settings["adjust"]["eventTokens"].items())
        if (token.is_string() && token.get_ref<const std::string&>() == sent) event = name;
  }
  stream_->Write("adjust", method, AttributionStream::Args(args), event);
}

void AdjustStandin::Start(const java::JavaArgs& args) {
  // The SDK starts once a run; a second start changes nothing.
  if (started_ || args.size() < kStartArgCount || args[kAppToken].AsString().empty()) return;
  started_ = true;
  engine::App* app = engine::App::Current();
  if (!app) return;
  // Without a data path the file name stays empty, and both LoadInstall and SaveInstall then do
  // nothing.
  installFile_ =
      app->PersistentDataPath().empty() ? "" : app->PersistentDataPath() + "/adjust_install.json";
  // Loaded before the delay begins, so a returning install can answer getAdid at once.
  LoadInstall();
  // A missing, negative or non-numeric setting leaves this default in place.
  float delay = kDefaultAttributionDelay;
  if (auto d = StandinSettings().find("attributionDelay");
      d != StandinSettings().end() && d->is_number() && d->get<double>() >= 0)
    delay = d->get<float>();
  // The texts are passed by value because the routine outlives this call and its arguments.
  java::JavaEnv::Get().StartRoutine(Answer(delay, args[kDefaultTracker].AsString(),
                                           args[kCallbackObject].AsString(),
                                           args[kCallbackMethod].AsString()));
}

engine::Routine AdjustStandin::Answer(float delay, std::string defaultTracker, std::string object,
                                      std::string method) {
  co_await engine::WaitSeconds(delay);
  // An install loaded with both parts skips this block and reports the saved attribution
  // unchanged, whatever default tracker the new start names. One loaded with only an adid keeps
  // that adid and gets a new attribution.
  if (adid_.empty() || !attribution_.is_object()) {
    // The install's first attribution.
    if (adid_.empty()) adid_ = InstallId::Make();
    attribution_ = AttributionFor(defaultTracker);
    attribution_["adid"] = adid_;
    SaveInstall();
  }
  // Checked after saving, so the attribution is decided and kept even when nobody asked to be
  // told.
  if (object.empty() || method.empty()) co_return;
  if (engine::App* app = engine::App::Current())
    app->SendMessage(object, method, attribution_.dump());
}

nlohmann::ordered_json AdjustStandin::AttributionFor(const std::string& defaultTracker) {
  const nlohmann::json& settings = StandinSettings();
  nlohmann::json tracker = nlohmann::json::object();
  std::string token;
  // A default tracker counts only if the settings describe it: "abc" with an entry trackers.abc
  // uses that entry and the token "abc". An empty or unlisted one falls through to the organic
  // entry, and without that to the built-in pair, whose token is empty.
  if (auto trackers = settings.find("trackers");
      !defaultTracker.empty() && trackers != settings.end() && trackers->is_object() &&
      trackers->contains(defaultTracker) && trackers->at(defaultTracker).is_object()) {
    tracker = trackers->at(defaultTracker);
    token = defaultTracker;
  } else if (auto organic = settings.find("organic");
             organic != settings.end() && organic->is_object()) {
    tracker = *organic;
    token = TextOf(tracker, "trackerToken");
  } else {
    tracker = {{"trackerName", "Organic"}, {"network", "Organic"}};
  }
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["trackerToken"] = token;
  // Each member is written even if the tracker lacks it, as "", so the receiver finds the same
  // keys in every attribution.
  for (const char* member : kTrackerMembers) out[member] = TextOf(tracker, member);
  return out;
}

void AdjustStandin::LoadInstall() {
  if (installFile_.empty()) return;
  const auto text = engine::files::ReadAll(installFile_);
  if (!text) return;
  // Parsing with exceptions off turns broken text into a discarded value, which fails the
  // is_object test below.
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains("adid") || !doc["adid"].is_string() ||
      !InstallId::IsId(doc["adid"].get<std::string>())) {
    spdlog::warn("adjust stand-in: {} unreadable, the install starts anew", installFile_);
    return;
  }
  adid_ = doc["adid"].get<std::string>();
  // Without a stored attribution the member stays null, which Answer takes as the sign to decide
  // one.
  if (doc.contains("attribution") && doc["attribution"].is_object())
    attribution_ = doc["attribution"];
}

void AdjustStandin::SaveInstall() const {
  if (installFile_.empty()) return;
  nlohmann::ordered_json doc{{"adid", adid_}, {"attribution", attribution_}};
  engine::files::WriteAtomic(installFile_, doc.dump());
}

}  // namespace bridge::standin
