// Stand-in for the ad library com.vemora.ads.AdsManager: a small ad network. It answers
// "initAds" with "INIT_SUCCEED", keeps banner, interstitial, interstitial page, native, splash
// and rewarded inventory that loads over time, reports every impression to the "AdsManager"
// object with its eCPM (drawn or scripted by the "adStandin" settings) and ad unit (the script's
// units in turn), counts clicks, and plays rewarded videos that the viewer completes or closes. A
// rewarded video is served by the stand-in ad network (setting "adNetworkUrl") as the real SDK's
// are: the network prices the impression, and when the video was watched to its end it issues the
// signed verification id that the stand-in passes on. Without a network address (tests that script
// the game server too) the script prices it and the id it passes is one that no services accept.
//
// Headless runs and tests follow a Script. A front end that draws the ads sets `presenter`
// (and `onHide`); the stand-in then waits for its Click() and Dismiss() instead of the script's
// timings.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/Routine.h"

namespace bridge::standin {

inline constexpr const char* kAdsClass = "com.vemora.ads.AdsManager";

class AdsStandin : public java::JavaClassStandin, public std::enable_shared_from_this<AdsStandin> {
 public:
  enum class Format { Banner, Interstitial, IntersPage, Native, Reward, Splash };
  static constexpr size_t kFormatCount = 6;

  // How a rewarded video ends when nobody presents it.
  enum class RewardOutcome {
    Complete,  // watched to the end after rewardSeconds
    Close,     // closed by the viewer after closeAfterSeconds
  };

  // A weighted eCPM band; an impression's eCPM is uniform within its band.
  struct EcpmBand {
    double min = 0;
    double max = 0;
    double weight = 1;
  };

  struct Script {
    bool initSucceeds = true;
    float initDelaySeconds = 0.3f;
    // Seconds from a request to the LOADED (or FAILED) message.
    float loadDelaySeconds = 1.5f;
    // Whether each format's loads fill (index: Format); an unfilled load reports FAILED.
    std::array<bool, kFormatCount> fill{true, true, true, true, true, true};
    float rewardSeconds = 15;
    float interstitialSeconds = 5;
    RewardOutcome rewardOutcome = RewardOutcome::Complete;
    float closeAfterSeconds = 3;
    // The viewer clicks every ad shown (when nobody presents it).
    bool clickEveryAd = false;
    // The viewer's clicks on each rewarded video, in turn, starting over after the last (also
    // when a front end presents it); empty: none.
    std::vector<int> rewardClicks;
    // A fixed eCPM text for every impression ("" = the network gave none); unset: the sequence
    // or a draw.
    std::optional<std::string> ecpm;
    // The eCPM texts of the impressions of each format, in turn, starting over after the last
    // ("" = none); empty: drawn from ecpmTable. Rewarded videos that the ad network serves earn
    // what the network says instead.
    std::vector<std::string> ecpmSequence;
    bool validUser = true;
    std::vector<EcpmBand> ecpmTable{{5, 12, 3}, {12, 30, 5}, {30, 80, 2}};
    std::vector<std::string> networks{"pangle", "gdt", "kuaishou"};
    // The ad units that serve each format, in turn, starting over after the last: one unit
    // serves every ad of a format.
    std::vector<std::string> instanceIds{"b61f0a7c2e9d01", "b61f0a7c2e9d02", "b61f0a7c2e9d03"};
  };

  // What a front end draws for one ad shown.
  struct Presentation {
    Format format = Format::Banner;
    std::string adtype;  // the impression's "adtype"
    std::string scenes;
    std::string networkName;
    std::string instanceID;
    std::string ecpm;
    bool isTop = false;   // banners
    double x = 0, y = 0;  // natives, fractions of the screen from its top left
    // Natives: the size asked for when loading, fractions of the screen (0 = not given).
    double width = 0, height = 0;
    // The countdown of a rewarded video, the length of an interstitial; 0 for banners and natives.
    float seconds = 0;
  };

  // The stand-in of the current run, or null.
  static AdsStandin* Current();

  // The script starts from the optional setting "adStandin" (its keys: README.md, "Scripting
  // the ads").
  AdsStandin();

  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;
  // What the library's object does for each of its methods.
  java::JavaValue Handle(const std::string& method, const java::JavaArgs& args);

  void SetScript(Script script) { script_ = std::move(script); }
  Script& GetScript() { return script_; }
  // Changes a format's fill; a format that now fills and holds nothing starts loading.
  void SetFill(Format format, bool fill);
  // Reads the "adStandin" settings object into a script; unknown or bad members keep defaults.
  static Script ScriptFromSettings(const nlohmann::json& settings);

  // Front-end hooks: an ad appears, an ad goes away.
  std::function<void(const Presentation&)> presenter;
  std::function<void(Format)> onHide;
  // The viewer clicks the ad of that format on screen (counted, CLICK message).
  void Click(Format format);
  // The viewer closes the full-screen ad of that format; a rewarded video counts as watched when
  // watchedToEnd. Nothing when that format shows nothing.
  void Dismiss(Format format, bool watchedToEnd);

  bool IsInitialized() const { return initialized_; }
  bool IsLoaded(Format format) const { return state(format).loaded; }
  bool IsShowing(Format format) const { return state(format).showing; }
  int Impressions(Format format) const { return state(format).impressions; }
  int Clicks(Format format) const { return state(format).clicks; }
  // The impression JSON texts sent, and the verification ids of completed videos, in order.
  const std::vector<std::string>& ImpressionsSent() const { return impressionsSent_; }
  const std::vector<std::string>& VerificationIds() const { return verificationIds_; }

  // The id a video of that ad unit and eCPM gets when no ad network is there to sign one:
  // "rv1:<unit>:<eCPM>:<issued at>:<nonce>:unsigned".
  static std::string UnsignedVerificationId(const std::string& adUnitId, const std::string& ecpm,
                                            long long issuedAt);
  // An eCPM drawn from the table as plain decimal text ("12.5"); "" for an empty table.
  std::string DrawEcpm();
  static std::string AdType(Format format);

 private:
  struct FormatState {
    bool loaded = false;
    bool loading = false;
    bool showing = false;
    int impressions = 0;
    int clicks = 0;
    unsigned showId = 0;  // which show a timed end belongs to
    Presentation current;
    std::string impressionId;  // the ad network's, for a rewarded video
    // The turn of the ad shown now in the script's lists.
    size_t turn = 0;
  };
  FormatState& state(Format f) { return states_[static_cast<size_t>(f)]; }
  const FormatState& state(Format f) const { return states_[static_cast<size_t>(f)]; }

  void Init();
  void Load(Format format);
  void Show(Format format, const std::string& scenes, bool isTop = false, double x = 0,
            double y = 0);
  // The shown ad appears: its messages, then the front end or the script's timings.
  void Present(Format format, unsigned showId);
  void Hide(Format format);
  void Finish(Format format, bool watchedToEnd);
  // The rewarded video ends watched: its verification id (when one came) and REWARD_COMPLETE.
  void Rewarded(const std::string& verificationId);
  // POSTs a JSON body to the ad network; done gets the records of a 6000 reply, or null.
  void AskNetwork(const std::string& path, const nlohmann::json& body,
                  std::function<void(const nlohmann::json& records)> done);
  static std::string NetworkUrl();
  void Send(const std::string& method, const std::string& text);
  void Message(const std::string& message) { Send("Callback", message); }
  static const char* MessageFor(Format format, const char* event);
  std::string PickOf(const std::vector<std::string>& pool);
  // The entry of this turn of a scripted list (it starts over after the last).
  template <class T>
  static const T& TurnOf(const std::vector<T>& list, size_t turn) {
    return list[turn % list.size()];
  }
  engine::Routine After(float seconds, std::function<void()> then);
  void Later(float seconds, std::function<void()> then);

  Script script_;
  java::JavaObjectPtr object_;
  bool initialized_ = false;
  bool initRequested_ = false;
  std::array<FormatState, kFormatCount> states_;
  std::vector<std::string> impressionsSent_;
  std::vector<std::string> verificationIds_;
  double nativeWidth_ = 0, nativeHeight_ = 0;
};

}  // namespace bridge::standin
