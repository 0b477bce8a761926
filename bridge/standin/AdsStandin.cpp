/*
 * Plays the part of an ad mediation library: it takes calls by name, keeps a small state per ad
 * format and answers with messages to a scene object. A format goes from Load to loaded, then Show
 * and Present, and ends in Finish or Hide; Finish fetches the next ad. Loading and showing need a
 * successful Init first. Delays, fills and prices come from the script, but when an ad network
 * address is set, reward videos get their price and verification id from that server. Replies and
 * timers arrive later, so they check that the showing they belong to is still current.
 */
#include "bridge/standin/AdsStandin.h"

#include <openssl/rand.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/App.h"

namespace bridge::standin {

namespace {
constexpr const char* kAdsObjectName = "AdsManager";
constexpr size_t kMaxAdUnit = 64;
constexpr size_t kMaxEcpm = 16;
constexpr const char* kFallbackAdUnit = "standin_unit";
constexpr double kNetworkTimeoutSeconds = 10;
// Clicks a script may make on one video.
constexpr long long kMaxClicks = 100;

// Writes the high half of each byte first, so 0xAF gives "af" and n bytes give 2n characters.
std::string Hex(const unsigned char* data, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

bool ValidAdUnit(const std::string& id) {
  if (id.empty() || id.size() > kMaxAdUnit) return false;
  // Colons are refused along with other punctuation, so a unit can't add a field to the
  // colon-separated verification id.
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// Digits with at most one dot inside, as the services read an eCPM.
bool PlainDecimal(const std::string& text) {
  if (text.empty() || text.size() > kMaxEcpm) return false;
  int dots = 0, digits = 0;
  for (char c : text) {
    if (c == '.')
      ++dots;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return false;
  }
  // Accepts "12" and "12.5", but not ".5", "5.", "." or "1.2.3".
  return dots <= 1 && digits > 0 && text.front() != '.' && text.back() != '.';
}

// The library's object: every call goes to the stand-in while it is alive.
class AdsObject : public java::JavaObject {
 public:
  explicit AdsObject(std::weak_ptr<AdsStandin> standin)
      : JavaObject(kAdsClass), standin_(std::move(standin)) {}

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override {
    if (auto s = standin_.lock()) return s->Handle(method, args);
    return {};
  }

 private:
  std::weak_ptr<AdsStandin> standin_;
};
}  // namespace

AdsStandin* AdsStandin::Current() {
  if (!engine::App::Current()) return nullptr;
  return java::JavaEnv::Get().Standin<AdsStandin>(kAdsClass);
}

AdsStandin::AdsStandin() {
  if (engine::App* app = engine::App::Current(); app && app->Settings().contains("adStandin"))
    script_ = ScriptFromSettings(app->Settings().at("adStandin"));
}

// Builds a script from the settings, starting from the defaults. An entry that is missing or of
// the wrong type leaves its field as it was, so a partial settings object is enough.
AdsStandin::Script AdsStandin::ScriptFromSettings(const nlohmann::json& s) {
  Script script;
  if (!s.is_object()) return script;
  auto seconds = [&s](const char* key, float& field) {
    if (auto it = s.find(key); it != s.end() && it->is_number())
      field = std::max(0.f, it->get<float>());
  };
  seconds("initDelay", script.initDelaySeconds);
  seconds("loadDelay", script.loadDelaySeconds);
  seconds("rewardSeconds", script.rewardSeconds);
  seconds("interstitialSeconds", script.interstitialSeconds);
  seconds("closeAfter", script.closeAfterSeconds);
  if (auto it = s.find("rewardOutcome"); it != s.end() && it->is_string()) {
    if (*it == "complete")
      script.rewardOutcome = RewardOutcome::Complete;
    else if (*it == "close")
      script.rewardOutcome = RewardOutcome::Close;
    else
      spdlog::warn("adStandin: unknown rewardOutcome {}", it->get<std::string>());
  }
  if (auto it = s.find("ecpm"); it != s.end() && it->is_array()) {
    // Collected apart from the default table, which is replaced only if at least one band is
    // valid.
    std::vector<EcpmBand> table;
    for (const auto& band : *it) {
      // A missing key reads as null here, which is no number, so the band is skipped before the
      // typed reads below.
      if (!band.is_object() || !band.value("min", nlohmann::json()).is_number() ||
          !band.value("max", nlohmann::json()).is_number())
        continue;
      EcpmBand b{
          band["min"].get<double>(), band["max"].get<double>(),
          band.value("weight", nlohmann::json(1.0)).is_number() ? band.value("weight", 1.0) : 1.0};
      // Weights must be above zero, since DrawEcpm divides its range among them. Written as a
      // negation, the test also rejects a NaN weight.
      if (b.min < 0 || b.max < b.min || !(b.weight > 0)) continue;
      table.push_back(b);
    }
    if (!table.empty()) script.ecpmTable = std::move(table);
  }
  auto texts = [&s](const char* key, std::vector<std::string>& field, bool adUnits) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_array()) return;
    std::vector<std::string> out;
    // For ad units, names that ValidAdUnit refuses are dropped one by one; the default pool
    // survives only if nothing is left.
    for (const auto& v : *it)
      if (v.is_string() && (!adUnits || ValidAdUnit(v.get<std::string>())))
        out.push_back(v.get<std::string>());
    if (!out.empty()) field = std::move(out);
  };
  texts("networks", script.networks, false);
  texts("instanceIds", script.instanceIds, true);
  if (auto it = s.find("ecpmSequence"); it != s.end() && it->is_array()) {
    for (const auto& e : *it) {
      // A number stands for its own text; "" is an impression without an eCPM.
      const std::string text = e.is_string()   ? e.get<std::string>()
                               : e.is_number() ? e.dump()
                                               : "-";
      // The "-" given to entries of other types fails PlainDecimal, so they end in the warning. So
      // does a number that dumps with an exponent. Skipped entries leave no gap: the next valid
      // one takes their turn.
      if (text.empty() || PlainDecimal(text))
        script.ecpmSequence.push_back(text);
      else
        spdlog::warn("adStandin: ecpmSequence entry {} is no plain decimal", e.dump());
    }
  }
  if (auto it = s.find("rewardClicks"); it != s.end() && it->is_array()) {
    for (const auto& n : *it) {
      // The range is checked on the wide type first, so the later read as int can't overflow.
      if (n.is_number_integer() && n.get<long long>() >= 0 && n.get<long long>() <= kMaxClicks)
        script.rewardClicks.push_back(n.get<int>());
      else
        spdlog::warn("adStandin: rewardClicks entry {} is no count of clicks", n.dump());
    }
  }
  return script;
}

java::JavaValue AdsStandin::InvokeStatic(const std::string& method, const java::JavaArgs&) {
  if (method != "instance") return {};
  if (!object_) object_ = std::make_shared<AdsObject>(weak_from_this());
  return object_;
}

// Maps the library's method names to the operations below. The has... queries answer directly,
// while loading and showing report by message and return null. Absent arguments read as "", false
// or 0. No branch reads args[0]; the values used start at index 1.
java::JavaValue AdsStandin::Handle(const std::string& method, const java::JavaArgs& args) {
  auto text = [&args](size_t i) { return i < args.size() ? args[i].AsString() : std::string(); };
  auto flag = [&args](size_t i) { return i < args.size() && args[i].AsBool(); };
  auto number = [&args](size_t i) { return i < args.size() ? args[i].AsDouble() : 0.0; };
  if (method == "initAds") {
    Init();
  } else if (method == "loadSplash") {
    Load(Format::Splash);
  } else if (method == "showSplash") {
    Show(Format::Splash, "splash");
  } else if (method == "showBanner") {
    Show(Format::Banner, "", flag(1));
  } else if (method == "hideBanner") {
    Hide(Format::Banner);
  } else if (method == "hasInterstitial") {
    return IsLoaded(Format::Interstitial);
  } else if (method == "showInterstitial") {
    Show(Format::Interstitial, text(1));
  } else if (method == "hasIntersPage") {
    return IsLoaded(Format::IntersPage);
  } else if (method == "showIntersPage") {
    Show(Format::IntersPage, text(1));
  } else if (method == "hasRewardVideo") {
    return IsLoaded(Format::Reward);
  } else if (method == "showRewardVideo") {
    Show(Format::Reward, text(1));
  } else if (method == "loadNativeAd") {
    // The size arrives with the load call but is needed at display time, so it is kept until Show
    // copies it into the presentation.
    nativeWidth_ = number(1);
    nativeHeight_ = number(2);
    Load(Format::Native);
  } else if (method == "hasNative") {
    return IsLoaded(Format::Native);
  } else if (method == "showNativeAd") {
    Show(Format::Native, "", false, number(1), number(2));
  } else if (method == "hideNative") {
    Hide(Format::Native);
  } else if (method == "loadInterstitialAd") {
    Load(Format::Interstitial);
  } else if (method == "loadRewardedAd") {
    Load(Format::Reward);
  } else if (method == "isValidUser") {
    return script_.validUser;
  } else if (method == "getRealCountry") {
    return std::string("CN");
  } else if (method == "getGDPRStatus") {
    return false;
  }
  return {};
}

void AdsStandin::Send(const std::string& method, const std::string& text) {
  if (engine::App* app = engine::App::Current()) app->SendMessage(kAdsObjectName, method, text);
}

// Returns null when a format has no message for an event, such as the close of a splash or banner.
// Callers test for that and stay silent.
const char* AdsStandin::MessageFor(Format format, const char* event) {
  // Copied into a string so that the comparisons below are of text, not of pointers.
  const std::string e = event;
  switch (format) {
    case Format::Splash:
      if (e == "request") return "SPLASH_REQUEST";
      if (e == "loaded") return "SPLASH_LOADED";
      if (e == "failed") return "SPLASH_FAILED";
      if (e == "open") return "SPLASH_IMPRESSION";
      return nullptr;
    case Format::Banner:
      if (e == "open") return "BANNER_IMPRESSION";
      if (e == "failed") return "BANNER_FAILED";
      if (e == "click") return "BANNER_CLICK";
      return nullptr;
    case Format::Interstitial:
      if (e == "request") return "INTERSTITIAL_REQUESTING";
      if (e == "loaded") return "INTERSTITIAL_LOADED";
      if (e == "failed") return "INTERSTITIAL_FAILED";
      if (e == "open") return "INTERSTITIAL_OPEN";
      if (e == "close") return "INTERSTITIAL_CLOSE";
      if (e == "click") return "INTERSTITIAL_CLICK";
      return nullptr;
    case Format::IntersPage:
      if (e == "loaded") return "INTERSPAGE_LOADED";
      if (e == "failed") return "INTERSPAGE_FAILED";
      if (e == "open") return "INTERSPAGE_OPEN";
      if (e == "close") return "INTERSPAGE_CLOSE";
      if (e == "click") return "INTERSPAGE_CLICK";
      return nullptr;
    case Format::Native:
      if (e == "loaded") return "NATIVE_LOADED";
      if (e == "failed") return "NATIVE_FAILED";
      if (e == "open") return "NATIVE_OPEN";
      if (e == "close") return "NATIVE_CLOSE";
      if (e == "click") return "NATIVE_CLICK";
      return nullptr;
    case Format::Reward:
      if (e == "request") return "REWARD_REQUESTING";
      if (e == "loaded") return "REWARD_LOADED";
      if (e == "failed") return "REWARD_FAILED";
      if (e == "open") return "REWARD_OPEN";
      if (e == "click") return "REWARD_CLICK";
      if (e == "error") return "REWARD_PLAY_ERROR";
      if (e == "close") return "REWARD_CLOSE";
      if (e == "complete") return "REWARD_COMPLETE";
      return nullptr;
  }
  return nullptr;
}

std::string AdsStandin::AdType(Format format) {
  switch (format) {
    case Format::Banner:
      return "banner";
    case Format::Interstitial:
      return "inter";
    case Format::IntersPage:
      return "interspage";
    case Format::Native:
      return "native";
    case Format::Reward:
      return "reward";
    case Format::Splash:
      return "splash";
  }
  return "";
}

// The callback is taken by value so that it lives in the routine until the wait is over.
engine::Routine AdsStandin::After(float seconds, std::function<void()> then) {
  co_await engine::WaitSeconds(seconds);
  then();
}

void AdsStandin::Later(float seconds, std::function<void()> then) {
  // Without an App there is nothing to run the routine on, so the callback is dropped.
  if (!engine::App::Current()) return;
  java::JavaEnv::Get().StartRoutine(After(seconds, std::move(then)));
}

void AdsStandin::Init() {
  if (initRequested_ && initialized_) {
    // The library answers every start-up call.
    Later(script_.initDelaySeconds, [this] { Message("INIT_SUCCEED"); });
    return;
  }
  // A call that comes while a start is still pending also ends up here and gets its own answer.
  // The loads it repeats are ignored for formats already loading or loaded.
  initRequested_ = true;
  Later(script_.initDelaySeconds, [this] {
    if (!script_.initSucceeds) {
      initRequested_ = false;
      Message("INIT_FAIL");
      return;
    }
    // Must be set before the Load calls, which return at once while it is false.
    initialized_ = true;
    Message("INIT_SUCCEED");
    // The mediation fills its full-screen inventory by itself once started.
    Load(Format::Interstitial);
    Load(Format::IntersPage);
    Load(Format::Reward);
  });
}

// Requests an ad for one format and reports the result after the scripted delay. Does nothing
// before initialization, or when an ad is already loaded or on its way, so repeated calls are
// harmless.
void AdsStandin::Load(Format format) {
  FormatState& st = state(format);
  if (!initialized_ || st.loaded || st.loading) return;
  st.loading = true;
  if (const char* m = MessageFor(format, "request")) Message(m);
  Later(script_.loadDelaySeconds, [this, format] {
    FormatState& s = state(format);
    // Cleared for either outcome, so that a format that was not filled can be requested again.
    s.loading = false;
    if (!initialized_) return;
    if (script_.fill[static_cast<size_t>(format)]) {
      s.loaded = true;
      if (const char* m = MessageFor(format, "loaded")) Message(m);
    } else if (const char* m = MessageFor(format, "failed")) {
      Message(m);
    }
  });
}

void AdsStandin::SetFill(Format format, bool fill) {
  // Takes effect when a load completes: an ad already loaded stays available after the fill is
  // switched off.
  script_.fill[static_cast<size_t>(format)] = fill;
  // Only the full-screen formats that Init loads by itself are fetched here; native and splash
  // wait for a load call, and a banner needs none.
  if (fill && format != Format::Native && format != Format::Splash && format != Format::Banner)
    Load(format);
}

std::string AdsStandin::PickOf(const std::vector<std::string>& pool) {
  if (pool.empty()) return "";
  engine::App* app = engine::App::Current();
  // The pool size is passed as the upper bound, so this relies on Range leaving that bound out.
  const int i = app ? app->Rand().Range(0, static_cast<int>(pool.size())) : 0;
  return pool[static_cast<size_t>(i)];
}

// Picks a band by weight, then a price within it. With weights 1 and 3 and a first draw of 0.5, r
// starts at 2, passes the first band and is 1 in the second, which is chosen. If that band runs
// from 10 to 20, a second draw of 0.5 gives "15".
std::string AdsStandin::DrawEcpm() {
  const auto& table = script_.ecpmTable;
  double total = 0;
  for (const auto& b : table) total += b.weight;
  if (table.empty() || !(total > 0)) return "";
  engine::App* app = engine::App::Current();
  // Without an App the draw is fixed at the middle.
  auto uniform = [app] { return app ? static_cast<double>(app->Rand().Value()) : 0.5; };
  double r = uniform() * total;
  // The last band is the fallback in case r is not below any weight, through rounding or a draw of
  // exactly 1.
  const EcpmBand* band = &table.back();
  for (const auto& b : table) {
    if (r < b.weight) {
      band = &b;
      break;
    }
    r -= b.weight;
  }
  const double value = std::round((band->min + uniform() * (band->max - band->min)) * 100) / 100;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  // Trailing zeros go first, then a bare dot: "12.50" becomes "12.5" and "10.00" becomes "10". The
  // dot stops the loop, so zeros of the whole part survive.
  std::string text = buf;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// Starts a showing: checks that the format is ready, uses up the loaded ad, fills in the
// presentation and passes it to Present, directly or after the network has answered.
void AdsStandin::Show(Format format, const std::string& scenes, bool isTop, double x, double y) {
  FormatState& st = state(format);
  const bool persistent = format == Format::Banner;
  // Banners need no prior load; the other formats need a loaded ad. A refused reward video is
  // reported as a play error and a banner that is not yet up as failed, while the remaining
  // refusals send nothing.
  if (!initialized_ || (!persistent && !st.loaded) || st.showing) {
    if (format == Format::Reward) Message("REWARD_PLAY_ERROR");
    if (format == Format::Banner && !st.showing) Message("BANNER_FAILED");
    return;
  }
  if (persistent && !script_.fill[static_cast<size_t>(format)]) {
    Message("BANNER_FAILED");
    return;
  }
  // Showing uses up the ad, so the format has to be loaded again before its next turn.
  st.loaded = false;
  st.showing = true;
  // The count before the increment: the first impression of a format is turn 0. It selects this
  // showing's entry in the scripted lists.
  st.turn = static_cast<size_t>(st.impressions++);
  // Tells this showing from later ones of the same format, so that late timers and replies can be
  // recognised.
  const unsigned showId = ++st.showId;
  Presentation& p = st.current;
  p = Presentation();
  p.format = format;
  p.adtype = AdType(format);
  p.scenes = scenes;
  p.networkName = PickOf(script_.networks);
  p.instanceID = script_.instanceIds.empty() ? "" : TurnOf(script_.instanceIds, st.turn);
  // A fixed price wins over the sequence, and the sequence over a random draw. The instance id and
  // the sequence share the same turn, so they advance together.
  p.ecpm = script_.ecpm                   ? *script_.ecpm
           : script_.ecpmSequence.empty() ? DrawEcpm()
                                          : TurnOf(script_.ecpmSequence, st.turn);
  p.isTop = isTop;
  p.x = x;
  p.y = y;
  if (format == Format::Native) {
    p.width = nativeWidth_;
    p.height = nativeHeight_;
  }
  if (format == Format::Reward) p.seconds = script_.rewardSeconds;
  // A splash counts down like an interstitial and then closes by itself.
  if (format == Format::Interstitial || format == Format::IntersPage || format == Format::Splash)
    p.seconds = script_.interstitialSeconds;

  // The format already counts as showing while the network is asked, so a second request in the
  // meantime is refused.
  if (format == Format::Reward && !NetworkUrl().empty()) {
    // The network serves the video and says what it is worth.
    AskNetwork("/adnetwork/impression",
               {{"adUnitId", ValidAdUnit(p.instanceID) ? p.instanceID : kFallbackAdUnit}},
               [this, showId](const nlohmann::json& records) {
                 FormatState& s = state(Format::Reward);
                 // The reply may come after this showing has ended or another has begun; it is
                 // then ignored.
                 if (!s.showing || s.showId != showId) return;
                 // A failed request arrives as null records and takes this path too.
                 if (!records.is_object() || !records.value("ecpm", nlohmann::json()).is_string() ||
                     !records.value("impressionId", nlohmann::json()).is_string()) {
                   // Nothing was presented yet, so the flag is cleared here without Finish and
                   // without calling onHide.
                   s.showing = false;
                   Message("REWARD_PLAY_ERROR");
                   Load(Format::Reward);
                   return;
                 }
                 s.current.ecpm = records["ecpm"].get<std::string>();
                 // Kept for Finish, which names this impression when it asks the network to
                 // confirm the video.
                 s.impressionId = records["impressionId"].get<std::string>();
                 Present(Format::Reward, showId);
               });
    return;
  }
  Present(format, showId);
}

// Announces the impression and arranges its end. The open message goes out first, then the
// impression data, then any scripted clicks. After that either the presenter takes over or timers
// play the ad to its end.
void AdsStandin::Present(Format format, unsigned showId) {
  Presentation& p = state(format).current;
  if (const char* m = MessageFor(format, "open")) Message(m);
  const std::string json = nlohmann::ordered_json{
      {"adtype", p.adtype},
      {"networkName", p.networkName},
      {"instanceID", p.instanceID},
      {"ecpm", p.ecpm},
      {"scenes", p.scenes}}.dump();
  impressionsSent_.push_back(json);
  Send("ImpressionCallback", json);
  // Click ignores a format that is not showing, so these clicks need the showing flag Show has
  // already set.
  if (format == Format::Reward && !script_.rewardClicks.empty())
    for (int i = 0; i < TurnOf(script_.rewardClicks, state(format).turn); ++i) Click(format);

  if (presenter) {
    presenter(p);
    // With a presenter no timer is started: the ad stays up until Dismiss or Hide is called. The
    // clickEveryAd setting has no effect on this path.
    return;
  }
  if (script_.clickEveryAd) Click(format);
  // Builds a timer callback for this showing only. If showing 3 is dismissed early and showing 4
  // begins, the timer of 3 finds a different id and leaves 4 alone.
  auto endIfSame = [this, format, showId](bool watched) {
    return [this, format, showId, watched] {
      if (state(format).showing && state(format).showId == showId) Finish(format, watched);
    };
  };
  switch (format) {
    case Format::Reward:
      // A scripted early close can't come later than the end of the video: closing after 5 seconds
      // on a 3-second video happens at 3.
      if (script_.rewardOutcome == RewardOutcome::Complete)
        Later(script_.rewardSeconds, endIfSame(true));
      else
        Later(std::min(script_.closeAfterSeconds, script_.rewardSeconds), endIfSame(false));
      break;
    case Format::Interstitial:
    case Format::IntersPage:
      Later(script_.interstitialSeconds, endIfSame(true));
      break;
    case Format::Splash:
      // A splash ad ends by itself; the library reports no close.
      Later(script_.interstitialSeconds, [this, showId] {
        // Clears the flag directly and not through Finish, so neither onHide nor a new load
        // follows.
        if (state(Format::Splash).showId == showId) state(Format::Splash).showing = false;
      });
      break;
    case Format::Banner:
    case Format::Native:
      break;  // shown until hidden
  }
}

// Takes down a banner or native ad. Native reports its close, while a banner goes silently because
// it has no close message. Unlike Finish, this fetches no replacement.
void AdsStandin::Hide(Format format) {
  FormatState& st = state(format);
  if (!st.showing) return;
  // Cleared before onHide runs, so a nested call to Hide or Dismiss from there stops at the check
  // above.
  st.showing = false;
  if (onHide) onHide(format);
  if (const char* m = MessageFor(format, "close")) Message(m);
}

void AdsStandin::Click(Format format) {
  FormatState& st = state(format);
  if (!st.showing) return;
  ++st.clicks;
  if (const char* m = MessageFor(format, "click")) Message(m);
}

void AdsStandin::Dismiss(Format format, bool watchedToEnd) {
  if (!state(format).showing) return;
  // These two have no end of their own, so whether they were watched doesn't matter and they are
  // simply hidden.
  if (format == Format::Banner || format == Format::Native) {
    Hide(format);
    return;
  }
  Finish(format, watchedToEnd);
}

// Builds the id for a video that no network confirmed. For unit "u1", price "12.5" and time 1000
// it is "rv1:u1:12.5:1000:", then 32 hex digits, then ":unsigned". An invalid unit is replaced by
// the fallback, which keeps the number of fields fixed.
std::string AdsStandin::UnsignedVerificationId(const std::string& adUnitId, const std::string& ecpm,
                                               long long issuedAt) {
  const std::string unit = ValidAdUnit(adUnitId) ? adUnitId : kFallbackAdUnit;
  // An impression without an eCPM earned nothing the services could price.
  const std::string price = PlainDecimal(ecpm) ? ecpm : "0";
  unsigned char nonce[16];
  // RAND_bytes returns 1 on success. On failure the id is empty, and Rewarded then sends no key.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return "";
  return "rv1:" + unit + ":" + price + ":" + std::to_string(issuedAt) + ":" +
         Hex(nonce, sizeof nonce) + ":unsigned";
}

// An empty result means that no network is used, and reward videos then run entirely from the
// script.
std::string AdsStandin::NetworkUrl() {
  engine::App* app = engine::App::Current();
  return app ? app->SettingString("adNetworkUrl") : std::string();
}

void AdsStandin::AskNetwork(const std::string& path, const nlohmann::json& body,
                            std::function<void(const nlohmann::json& records)> done) {
  engine::App* app = engine::App::Current();
  if (!app) return;
  engine::HttpRequest req;
  req.method = "POST";
  req.url = NetworkUrl() + path;
  req.headers = {{"Content-Type", "application/json;charset=utf-8"}};
  req.body = body.dump();
  req.timeoutSeconds = kNetworkTimeoutSeconds;
  app->Http().Send(std::move(req), [weak = weak_from_this(), path,
                                    done = std::move(done)](const engine::HttpResponse& res) {
    if (weak.expired()) return;
    // A body that is no JSON becomes a discarded value instead of an exception and is refused
    // below.
    nlohmann::json reply = nlohmann::json::parse(res.body, nullptr, false);
    if (res.ok && reply.is_object() && reply.value("code", 0) == 6000 && reply.contains("records"))
      return done(reply["records"]);
    spdlog::error("Ad stand-in: the ad network refused {} ({} {})", path, res.status,
                  res.ok && reply.is_object() ? reply.value("msg", std::string()) : res.error);
    done(nullptr);
  });
}

void AdsStandin::Rewarded(const std::string& verificationId) {
  if (!verificationId.empty()) {
    // The id is sent before the completion message, so the receiver already has it when the reward
    // is announced. An empty id sends the completion alone.
    verificationIds_.push_back(verificationId);
    Send("RewardSecretKeyCallback", verificationId);
  }
  Message("REWARD_COMPLETE");
}

// Ends a full-screen ad, reports how it ended and fetches the next one. A second call for the same
// showing returns at the check, so a reward is reported once per showing.
void AdsStandin::Finish(Format format, bool watchedToEnd) {
  FormatState& st = state(format);
  if (!st.showing) return;
  st.showing = false;
  if (onHide) onHide(format);
  // Only a video watched to its end is confirmed with the network; one closed early takes the
  // local path below even when a network is set.
  if (format == Format::Reward && watchedToEnd && !NetworkUrl().empty()) {
    // The network signs the id once it agrees the video was watched, on its own clock.
    AskNetwork("/adnetwork/complete", {{"impressionId", st.impressionId}},
               [this](const nlohmann::json& records) {
                 auto id = records.is_object() ? records.value("verificationId", nlohmann::json())
                                               : nlohmann::json();
                 Rewarded(id.is_string() ? id.get<std::string>() : std::string());
                 // The next video is requested only after the reply. Until then the format is
                 // neither showing nor loaded, so a new request to show it gets a play error.
                 Load(Format::Reward);
               });
    return;
  }
  if (format == Format::Reward) {
    if (watchedToEnd) {
      // The scripted network's clock is the device's.
      const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
      // Uses the unit and price recorded for this showing, so the id agrees with the impression
      // data already sent. That is also why it is built before Load runs.
      Rewarded(UnsignedVerificationId(st.current.instanceID, st.current.ecpm, now));
    } else {
      Message("REWARD_CLOSE");
    }
  } else if (const char* m = MessageFor(format, "close")) {
    Message(m);
  }
  // The next ad of the format is fetched as soon as this one is used.
  Load(format);
}

}  // namespace bridge::standin
