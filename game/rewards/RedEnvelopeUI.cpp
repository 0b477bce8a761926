/*
 * Takes a red packet through two pages, unopened and opened, with type and packetType shared by
 * all steps. InitRedEnvelopeUI shows the first page; OnClickGet starts a reward video or, for the
 * free first packet, a grant request to the server. ShowAcceptView then shows the amount, and
 * OnClickAccept closes the panel, refreshes the account and plays the packet effect. The pages put
 * their places on UIMain's endPos like a stack, so pushes and pops have to stay paired across
 * these methods.
 */
#include "game/rewards/RedEnvelopeUI.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/MusicManager.h"
#include "game/app/NativeAdRoom.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/config/configJson.h"
#include "game/maze/GameUI.h"
#include "game/maze/LevelSelectUI.h"
#include "game/player/UserDataStorage.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/TaskUI.h"

RedEnvelopeUI* RedEnvelopeUI::inst = nullptr;

namespace {

constexpr const char* kFirstPacketTip = "网络异常,请稍后再试!";
constexpr const char* kNewPlayerTitle = "新人红包";

// Looked up afresh at each call, so the loaded configuration is used as soon as it exists; until
// then a default-built one, created once, stands in.
const configJson& Config() {
  static const configJson defaults;
  return configJson::inst ? *configJson::inst : defaults;
}

// The parts of a comma list read as numbers; false when a part is not a number.
bool ReadNumbers(const std::string& list, std::vector<float>& out) {
  out.clear();
  // An empty list is valid and yields no numbers. A trailing comma is not: "1,2," leaves an empty
  // last part, which fails below.
  if (list.empty()) return true;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const char* first = list.data() + start;
    const char* last = list.data() + comma;
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    float value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole part must be consumed, so "12abc" is refused; from_chars also accepts "inf" and
    // "nan", which the finite check rejects.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
    out.push_back(value);
    start = comma + 1;
  }
  return true;
}

// Counts a null object as hidden, and an active one too when one of its parents is inactive.
bool IsShown(engine::Object* obj) {
  return obj && obj->ActiveInHierarchy();
}

}  // namespace

void RedEnvelopeUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  unGet_obj = FindObject("unGet_obj");
  title_text = Find<engine::ui::Text>("title_text");
  getBtn = Find<engine::ui::Button>("getBtn");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  bottomCloseBtn = Find<engine::ui::Button>("bottomCloseBtn");
  get_obj = FindObject("get_obj");
  getNum_TextLabel = Find<engine::ui::Text>("getNum_Text");
  buffTips = FindObject("buffTips");
  acceptBtn = Find<engine::ui::Button>("acceptBtn");
  gotCloseBtn = Find<engine::ui::Button>("gotCloseBtn");
  packetGetRect = Find<engine::ui::RectTransform>("packetGetRect");
  // Both pages stand above the native ad shown with them; the opened page's glow may reach under
  // it.
  NativeAdRoom::Keep(unGet_obj);
  NativeAdRoom::Keep(get_obj, {"glow"});
  loadingMask = FindObject("loadingMask");
  getTips = Find<engine::ui::Text>("getTips");
}

void RedEnvelopeUI::WireButtons() {
  if (inited) return;
  inited = true;
  if (getBtn) getBtn->onClick.AddListener([this] { OnClickGet(); });
  for (engine::ui::Button* b : {closeBtn, bottomCloseBtn})
    if (b) b->onClick.AddListener([this] { OnClickClose(); });
  for (engine::ui::Button* b : {acceptBtn, gotCloseBtn})
    if (b) b->onClick.AddListener([this] { OnClickAccept(); });
}

// The name serves analytics, the place on endPos and the ad position, and is the stem of the
// "_get" and "_adjust" names. Types not listed give an empty name, for which InitRedEnvelopeUI
// pushes no place.
std::string RedEnvelopeUI::GetType(RedenvelopeType t) {
  switch (t) {
    case RedenvelopeType::PassLevel:
      return "level_packet";
    case RedenvelopeType::Lucky:
      return "lucky_packet";
    case RedenvelopeType::Batter:
      return "fifth_packet";
    case RedenvelopeType::Task:
      return "daily_task_packet";
    case RedenvelopeType::Daily:
      return "checkin_packet";
    case RedenvelopeType::Achieve:
      return "achievement_task_packet";
    case RedenvelopeType::Bubble:
      return "bubble_packet";
    default:
      return "";
  }
}

// Types without a title of their own get an empty one; for the first packet InitRedEnvelopeUI uses
// the new player's title instead.
std::string RedEnvelopeUI::TitleOf(RedenvelopeType t) {
  switch (t) {
    case RedenvelopeType::PassLevel:
      return "通关红包";
    case RedenvelopeType::Task:
      return "任务红包";
    case RedenvelopeType::Daily:
      return "签到红包";
    case RedenvelopeType::Achieve:
      return "成就红包";
    default:
      return "";
  }
}

// Turns an ad's eCPM text into a packet size by finding the range it falls in and applying that
// range's ratio. Each failure returns 0, but only an unusable text or an empty range list also
// clears ecpm, so the caller's string changes in those cases alone.
float RedEnvelopeUI::GetPacketNumByEcpm(std::string& ecpm) {
  const configJson& config = Config();
  std::vector<float> mins, maxs, ratios;
  if (!ReadNumbers(config.minEcpmRange, mins) || !ReadNumbers(config.maxEcpmRange, maxs) ||
      !ReadNumbers(config.netEcpmRatio, ratios)) {
    spdlog::error("packet size: the eCPM ranges of the configuration are not number lists");
    return 0;
  }
  float value = 0;
  bool readable = false;
  if (!ecpm.empty()) {
    const char* first = ecpm.data();
    const char* last = first + ecpm.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    readable = ec == std::errc() && ptr == last && std::isfinite(value);
  }
  if (!readable || !(value > 0) || mins.empty() || maxs.empty() || ratios.empty()) {
    ecpm.clear();
    return 0;
  }
  // The three lists are read in parallel by index, so unequal lengths give no packet rather than a
  // read past the end of one of them.
  if (mins.size() != maxs.size() || maxs.size() != ratios.size()) return 0;
  float ratio = 0;
  // Values at or above the last upper bound are cut to it and take the last ratio, which limits
  // the packet size.
  if (value >= maxs.back()) {
    value = maxs.back();
    ratio = ratios.back();
  } else {
    // Ranges include their lower bound but not their upper one: with 0 to 100 and 100 to 500, a
    // value of 100 belongs to the second. A value below the first range or in a gap between two
    // finds none and gives 0.
    size_t i = 0;
    while (i < mins.size() && !(mins[i] <= value && value < maxs[i])) ++i;
    if (i == mins.size()) return 0;
    ratio = ratios[i];
  }
  // For example, a value of 200 with a ratio of 0.3 gives 0.2 * 0.3 * 6.5 * 10000, about 3900.
  return value / 1000.f * ratio * 6.5f * 10000.f;
}

void RedEnvelopeUI::ShowElement(engine::Object* obj, bool shown) {
  if (obj) obj->SetActive(shown);
}

void RedEnvelopeUI::ShowButton(engine::ui::Button* button, bool shown) {
  if (button) button->GetObject().SetActive(shown);
}

void RedEnvelopeUI::SetLoadingMask(bool shown) {
  loadingMaskShown = shown;
  ShowElement(loadingMask, shown);
}

void RedEnvelopeUI::PopIn(engine::Object* page) {
  if (!page) return;
  // The envelope and what sits on it grow in together.
  for (const char* name : {"card", "packetGetRect"}) {
    engine::Object* part = page->FindChild(name);
    if (!part) continue;
    // A page shown again within the 0.22 seconds would otherwise have two tweens pulling at the
    // same scale.
    GetApp().Tweens().KillTarget(part);
    part->localScale = {0.82f, 0.82f, 1};
    engine::tw::Scale(*part, {1, 1, 1}, 0.22f);
  }
}

engine::Routine RedEnvelopeUI::RevealCloseButtons(bool unopenedToo) {
  co_await engine::WaitSeconds(kCloseButtonDelay);
  // The unopened page's button is raised only when that page started the wait; the opened page
  // passes false and gets just its own.
  if (unopenedToo) ShowButton(closeBtn, true);
  ShowButton(gotCloseBtn, true);
  reveal_ = {};
}

void RedEnvelopeUI::InitRedEnvelopeUI(RedenvelopeType t) {
  WireButtons();
  // Set before anything else, because the names, title, ads and later button presses all depend on
  // the current type.
  type = t;
  packetType = GetType(t);

  GetObject().SetActive(true);
  getObjShown = false;
  ShowElement(unGet_obj, true);
  ShowElement(get_obj, false);
  ShowButton(closeBtn, false);
  ShowButton(gotCloseBtn, false);
  ShowButton(bottomCloseBtn, true);
  SetLoadingMask(false);
  // Only one reveal may be pending; an older one would show the corner buttons before this
  // opening's wait has passed.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = StartRoutine(RevealCloseButtons(true));
  PopIn(unGet_obj);

  UserDataStorage* record = UserDataStorage::inst;
  // A missing record is treated like a player who has not yet taken the free packet. The same flag
  // in OnClickGet decides between video and free grant, so the text shown here matches what the
  // button does.
  const bool firstPacket = !record || !record->hasFristShowAdFree;
  titleText = firstPacket ? kNewPlayerTitle : TitleOf(t);
  if (title_text) title_text->text = titleText;
  if (getTips) getTips->text = firstPacket ? "新人专享 · 免费领取" : "看视频 领红包";

  if (CAnalytics::inst) CAnalytics::inst->OnPacketGet(packetType);
  // Turntable packets and types without a name leave no place behind when opened here.
  if (UIMain::inst && t != RedenvelopeType::Turntable && !packetType.empty())
    UIMain::inst->endPos.push_back(packetType);

  if (CVemora* ads = CVemora::instance) {
    // The reward screens' packets ask for an interstitial page at their own position.
    if (t == RedenvelopeType::Daily || t == RedenvelopeType::Task || t == RedenvelopeType::Achieve)
      ads->OnShowIntersPage(packetType);
    ads->ShowNativeAd();
  }
  RegisterPanel();
}

void RedEnvelopeUI::OnClickGet() {
  CVemora::HideShownNative();
  UserDataStorage* record = UserDataStorage::inst;
  // Three outcomes: a player past the first packet gets a video; otherwise a configured amount
  // above 0 is requested from the server, and an amount of 0 or less only shows the network tip.
  // This method never shows the opened page itself.
  if (record && record->hasFristShowAdFree) {
    if (CAnalytics::inst) CAnalytics::inst->OnRewardRequest(packetType);
    // When no video can be shown the ad controller tells the player; the packet stays closed.
    if (CVemora::instance) CVemora::instance->OnShowRewardVideo(RedenvelopeTypeName(type));
  } else {
    const int32_t amount = Config().newUserPacketNum;
    if (amount <= 0) {
      TipsUI::ShowTips(kFirstPacketTip, true);
    } else if (record && NetworkManager::inst) {
      if (UIMain::inst) UIMain::inst->ShowLoadUI(true);
      // The free packet counts as taken once the server has granted it (FirstPacketGranted):
      // a failed request leaves it free for the next try instead of losing it.
      NetworkManager::inst->AddRedPacketToUser(static_cast<float>(amount));
    } else {
      spdlog::error("first packet: no player record or network manager");
    }
  }
  MusicManager::PlayUIClick();
  if (CAnalytics::inst) CAnalytics::inst->OnPacketOpen(packetType);
}

void RedEnvelopeUI::FirstPacketGranted() {
  UserDataStorage* record = UserDataStorage::inst;
  if (!record) return;
  // Saved to the server with the grant's packet counter, which follows at once.
  record->hasFristShowAdFree = true;
  // The task and check-in buttons on the level select and the game screen are switched on by the
  // first grant. The flag is set above, so TaskUI's check already sees it.
  if (LevelSelectUI* select = LevelSelectUI::Instance) {
    for (engine::ui::Button* b : {select->taskBtn, select->dailyBtn})
      if (b) b->GetObject().SetActive(true);
  }
  if (GameUI::Instance) GameUI::Instance->ShowTaskButtons(true);
  if (TaskUI::Instance) TaskUI::Instance->CheckState();
}

void RedEnvelopeUI::ShowAcceptView(int32_t num, int32_t, RedenvelopeType newType) {
  // None means the packet shown before is being opened: its type stays and its place is popped, to
  // be replaced by the "_get" one below. Any other type replaces the current one and pops nothing.
  // The second number is ignored.
  if (newType != RedenvelopeType::None) {
    type = newType;
    packetType = GetType(type);
  } else {
    UIMain::PopPlace();
  }
  getObjShown = true;
  ShowElement(get_obj, true);
  ShowElement(unGet_obj, false);
  // The reveal started by InitRedEnvelopeUI may already have switched this button on while its
  // page was hidden, so it is put away before the new wait.
  ShowButton(gotCloseBtn, false);
  // The opened page's corner button appears after the same short wait as on opening.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = StartRoutine(RevealCloseButtons(false));
  PopIn(get_obj);
  getNum_Text = "红包券x" + std::to_string(num);
  if (getNum_TextLabel) getNum_TextLabel->text = getNum_Text;

  // Large packets would overflow the event's 32-bit result: it stops at the largest value.
  const int64_t result = static_cast<int64_t>(num) * 10000;
  // The factor is applied in 64 bits because it soon leaves the 32-bit range: 300000 coupons make
  // 3000000000, above the limit of 2147483647, and are reported as that limit.
  if (CAnalytics::inst)
    CAnalytics::inst->OnPacketGot(packetType,
                                  static_cast<int32_t>(std::min<int64_t>(result, INT32_MAX)));
  if (UIMain::inst) {
    UIMain::inst->endPos.push_back(type == RedenvelopeType::Turntable
                                       ? std::string("turntable_packet_get")
                                       : packetType + "_get");
  }
  if (CVemora* ads = CVemora::instance) {
    ads->hasLogFirstRewardShouldShow = false;
    ads->OnShowIntersPage("packet_got");
    ads->ShowNativeAd();
  }
  RegisterPanel();
  ShowElement(buffTips, false);
}

void RedEnvelopeUI::OnClickAccept() {
  // Hiding the panel does not touch type or packetType, so the steps below can still read them.
  ClosePanel();
  RefreshAccount();
  // The accepted packet's attribution mirror; a level packet goes on to the next level.
  switch (type) {
    case RedenvelopeType::PassLevel:
    case RedenvelopeType::Task:
    case RedenvelopeType::Achieve:
    case RedenvelopeType::Daily:
      CVemora::LogAttribution(packetType + "_adjust");
      break;
    default:
      break;
  }
  if (type == RedenvelopeType::PassLevel && GameUI::Instance) GameUI::Instance->LevelStart();
  MusicManager::PlayUIClick();
  UIMain::PopPlace();
  if (GameUI* game = GameUI::Instance) {
    // Set before the effect starts on whichever screen is visible. The game screen is tried first,
    // the level select only when that one is hidden.
    game->canRefreshUserAmount = true;
    if (IsShown(game->mainGameUi)) {
      game->ShowRedPacketEffect();
    } else if (LevelSelectUI* select = LevelSelectUI::Instance;
               select && select->GetObject().ActiveInHierarchy()) {
      select->ShowRedPacketEffect();
    }
  }
  CVemora::HideShownNative();
}

void RedEnvelopeUI::OnClickClose() {
  MusicManager::PlayUIClick();
  if (CVemora::instance) CVemora::instance->hasLogFirstRewardShouldShow = false;
  if (CAnalytics::inst) CAnalytics::inst->OnPacketClose(packetType);
  UIMain::PopPlace();
  // Turning down a level packet still starts the level, as accepting it does; otherwise the game
  // would wait on a closed panel.
  if (type == RedenvelopeType::PassLevel && GameUI::Instance) GameUI::Instance->LevelStart();
  ClosePanel();
  // From the fourth level on, a closed packet is followed by an interstitial.
  if (UserDataStorage::inst && UserDataStorage::inst->curLevel > 3) {
    if (CAnalytics::inst) CAnalytics::inst->OnInterstitialRequest(packetType);
    if (CVemora::instance) CVemora::instance->OnShowInterstitial("PassLevel");
  }
  CVemora::HideShownNative();
}

void RedEnvelopeUI::ClosePanel() {
  // Shared by accepting and closing. The pending reveal is stopped so that it cannot act on the
  // panel's next opening.
  if (reveal_) StopRoutine(reveal_);
  reveal_ = {};
  GetObject().SetActive(false);
  UnregisterPanel();
}

void RedEnvelopeUI::RefreshAccount() {
  if (!NetworkManager::inst) return;
  // The flag is raised before the request goes out, so it already stands when the reply arrives.
  NetworkManager::inst->needRefreshUserAccount = true;
  NetworkManager::inst->GetUserAccountInfo();
}
