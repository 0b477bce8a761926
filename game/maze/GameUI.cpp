/*
 * Binds the screen's elements by name, wires its buttons, and chooses at start-up between a level
 * and the level select. Awake has to run before InitGameUI, which attaches handlers only to
 * buttons already found. A level runs from LevelStart to ShowLevelComplete, reached from the last
 * painted tile or the skip button. Notices form a loop: ShowNotice scrolls the first entry, the
 * end of that move removes it and calls ShowNotice again, and an empty list leaves a request for
 * Update to send. Balance, countdown and notice texts are also written to the level select.
 */
#include "game/maze/GameUI.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiContext.h"
#include "game/account/AuditVerification.h"
#include "game/account/IdentityInfo.h"
#include "game/ads/Analytics.h"
#include "game/ads/CVemora.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/EffectPools.h"
#include "game/app/MusicManager.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/config/UIUpdate.h"
#include "game/config/configJson.h"
#include "game/maze/LevelManager.h"
#include "game/maze/LevelSelectUI.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/ParticleTarget.h"
#include "game/player/OnlyOnce.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/TaskUI.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

namespace {

using Clock = std::chrono::system_clock;

LevelManager* Levels() {
  return gameRoot::inst ? gameRoot::inst->levelManager : nullptr;
}

// Prefers the maze held by the game root and falls back to the singleton. The result can still be
// null, so callers test it.
MazeGameManager* Maze() {
  return gameRoot::inst && gameRoot::inst->mazeGame ? gameRoot::inst->mazeGame
                                                    : MazeGameManager::inst;
}

bool PanelOpen(const std::string& name) {
  if (!UIMain::inst) return false;
  const auto& open = UIMain::inst->curPanel;
  return std::find(open.begin(), open.end(), name) != open.end();
}

// A tween of an element's anchored x.
engine::TweenPtr MoveAnchoredX(engine::ui::RectTransform& rt, float to, float seconds) {
  // The getter and setter run long after this call, so they hold a pointer to the element. Its
  // object is the tween's target, which is what KillTarget is given later to stop a move.
  engine::ui::RectTransform* r = &rt;
  auto tween = engine::tw::Float(
      &rt.GetObject(), [r] { return r->anchoredPosition.x; },
      [r](float x) { r->anchoredPosition.x = x; }, to, seconds);
  tween->SetEase(engine::Ease::Linear);
  return tween;
}

}  // namespace

void GameUI::Awake() {
  UIPanel::Awake();
  mainGameUi = FindObject("mainGameUi");
  // The in-level part holds the game screen's own elements; the level select (a sibling of it)
  // repeats some of their names.
  const engine::Object& own = mainGameUi ? *mainGameUi : GetObject();
  auto button = [&own](const char* name) {
    return engine::ui::FindElement<engine::ui::Button>(own, name);
  };
  homeBtn = button("homeBtn");
  skipBtn = button("skipBtn");
  restartBtn = button("restartBtn");
  withdrawBtn = button("withdrawBtn");
  taskBtn = button("taskBtn");
  dailyBtn = button("dailyBtn");
  piggyBankBtn = button("piggyBankBtn");
  noticeObj = engine::ui::FindElement(own, "noticeObj");
  noticeMask = engine::ui::FindElement<engine::ui::RectTransform>(own, "noticeMask");
  noticeText1Label = engine::ui::FindElement<engine::ui::Text>(own, "noticeText1");
  noticeText1_Rect = engine::ui::FindElement<engine::ui::RectTransform>(own, "noticeText1");
  sizeFitter = engine::ui::FindElement<engine::ui::ContentSizeFitter>(own, "noticeText1");
  piggyBankText = engine::ui::FindElement<engine::ui::Text>(own, "piggyBankText");
  levelTextLabel = engine::ui::FindElement<engine::ui::Text>(own, "levelText");
  userAccountTextLabel = engine::ui::FindElement<engine::ui::Text>(own, "userAccountText");
  effectTarget = engine::ui::FindElement(own, "effectTarget");
  // A template set before Awake is kept; the coupon burst is just the default.
  if (!effectPrefab) effectPrefab = &ParticleTarget::CreateCouponBurst;
}

LevelSelectUI* GameUI::LevelSelect() {
  // The first hit is cached. While both the search by name and the singleton give nothing, the
  // pointer stays null and the next call searches again.
  if (!levelSelect) {
    engine::Object* obj = FindObject("levelSelectUI");
    levelSelect = obj ? obj->GetComponent<LevelSelectUI>() : nullptr;
    if (!levelSelect) levelSelect = LevelSelectUI::Instance;
  }
  return levelSelect;
}

void GameUI::InitGameUI(bool shouldCreat) {
  engine::App& app = GetApp();
  // Guards the listeners against a second call, which would otherwise make every click run its
  // handler twice.
  if (!inited) {
    inited = true;
    const std::pair<engine::ui::Button*, void (GameUI::*)()> buttons[] = {
        {homeBtn, &GameUI::OnClickHome},          {skipBtn, &GameUI::OnClickSkip},
        {restartBtn, &GameUI::OnClickRestart},    {withdrawBtn, &GameUI::OnClickWithdraw},
        {taskBtn, &GameUI::OnClickTask},          {dailyBtn, &GameUI::OnClickDaily},
        {piggyBankBtn, &GameUI::OnClickPiggyBank}};
    // The handler is copied into the lambda because the loop variable is gone by the time a click
    // arrives.
    for (auto [btn, handler] : buttons)
      if (btn) btn->onClick.AddListener([this, h = handler] { (this->*h)(); });
  }
  GetObject().SetActive(true);
  PlaceHint();
  if (UIMain::inst) UIMain::inst->endPos.push_back("level_select");
  // With shouldCreat false the work ends after the wiring, the activation, the hint and the endPos
  // entry; no request is sent and no level is started.
  if (!shouldCreat) return;

  // Tasks and the check-in wait for the free first packet.
  ShowTaskButtons(UserDataStorage::inst && UserDataStorage::inst->hasFristShowAdFree);

  RefreshUserInfo();
  StartPiggyCountDown();
  RefreshUserAmount(0);

  if (CAnalytics* analytics = CAnalytics::inst) {
    if (!OnlyOnce::get(OnlyOnceKey::firstReach)) {
      analytics->OnReachHomeList(app.Time());
      OnlyOnce::set(OnlyOnceKey::firstReach);
    }
    analytics->OnReachHome(app.Time());
  }

  if (NetworkManager::inst) NetworkManager::inst->GetWithdrawPlayList();
  // Starts the spacing for the request just above, so Update does not ask again until
  // kPlayListRequestSpacing seconds have passed.
  preRequestPlayListTime = app.Time();

  if (TaskUI* tasks = TaskUI::Instance) {
    tasks->InitTaskJson();
    tasks->InitAchieveJson();
    tasks->CheckState();
  }
  // Has to come before LevelStart below, which checks curLevel against the maze's level data.
  if (MazeGameManager* maze = Maze()) maze->InitLevels();
  if (CVemora::instance) CVemora::instance->LoadNativeAd();
  RegisterPanel();

  UserDataStorage* record = UserDataStorage::inst;
  // A new user goes straight into a level with the level select hidden. Everyone else lands on the
  // level select, with at most one panel asked to open by itself: the piggy bank if yesterday's
  // amount is above 0, otherwise the check-in if today's is still open and the free first packet
  // has been taken.
  if (record && record->isNewUser) {
    if (LevelSelect()) LevelSelect()->GetObject().SetActive(false);
    LevelStart();
    if (CAnalytics::inst) CAnalytics::inst->OnReachHome(app.Time());
  } else {
    if (mainGameUi) mainGameUi->SetActive(false);
    if (LevelSelect()) LevelSelect()->InitLevelSelect();
    if (record && record->userYestodayPiggyNum > 0) {
      if (PiggyBankUI::inst) PiggyBankUI::inst->InitPuggyBankUI("auto");
    } else if (record && !record->isTodayCheck && record->hasFristShowAdFree) {
      if (DailyUI::Instance) DailyUI::Instance->InitDailyUI("auto");
    }
  }

  // A restricted account gets just the tip, whose callback quits the app; the return keeps the
  // start gates from opening further panels.
  if (record && record->isBlackListUser) {
    TipsUI::ShowTips("由于异常操作，该账户已被限制", false, [&app] { app.Quit(); });
    return;
  }
  RunStartGates();
}

void GameUI::RunStartGates() {
  UserDataStorage* record = UserDataStorage::inst;
  const configJson* config = configJson::inst;
  // The play-time check of the review build.
  if (record && config && UserData::inst &&
      UserData::inst->app_release_no.get() == config->ad_version) {
    // Without a birthday no age can be worked out, so the real-name panel comes first. With one,
    // both the age and the permitted time are judged by the server date, not by the device clock.
    if (record->userBirthday.empty()) {
      if (AuditVerification::inst) AuditVerification::inst->ShowRealName();
    } else {
      const Clock::time_point now = Fun::GetServerDate();
      const int32_t age =
          IdentityInfo::YearsBetween(CFunc::ObjToDateTime(record->userBirthday), now);
      if (!AuditVerification::MayPlay(age, now) && AuditVerification::inst)
        AuditVerification::inst->ShowExitGame();
    }
  }
  // Independent of the check above: the update panel is also asked for when an age panel has just
  // been opened.
  if (config && config->apkautoupdate == 1) {
    const std::string store =
        CVemora::instance ? CVemora::instance->checkStore(config->upgradeShop) : std::string();
    if (UIUpdate::inst) UIUpdate::inst->InitUpdate(store);
  }
}

void GameUI::LevelStart() {
  LevelManager* levels = Levels();
  MazeGameManager* maze = Maze();
  if (!levels || !maze) return;
  // curLevel may equal the number of levels: with 100 levels, 100 still starts and 101 shows the
  // tip. The cast turns a negative level into a huge value, which ends at the tip too.
  if (static_cast<size_t>(levels->curLevel) > maze->levelDatas.size()) {
    TipsUI::ShowTips("开发中,敬请期待!", true);
    return;
  }
  maze->OnCreatMap();
  levelText = "关卡 " + std::to_string(levels->curLevel);
  if (levelTextLabel) levelTextLabel->text = levelText;
  if (CAnalytics::inst) CAnalytics::inst->OnLevelStartEvent(levels->curLevel, 1);
  // Zero point of the play time that ShowLevelComplete reports; a restart moves it forward.
  levelStartTime = GetApp().Time();
  if (CVemora::instance) CVemora::instance->OnShowBanner();
}

void GameUI::PlaceHint() {
  // On a wide screen (a tablet's 3:4) the board reaches down to the buttons below it: the hint
  // goes to its place under the top bar instead.
  engine::App& app = GetApp();
  // Both sides are cast first because integer division would drop the fraction: 1536 by 2048 gives
  // 0.75, not 0.
  const float ratio =
      static_cast<float>(app.ScreenWidth()) / static_cast<float>(app.ScreenHeight());
  // Written as a negated comparison so that a ratio that is not a number, as 0 / 0 gives, also
  // leaves the hint where it is.
  if (!(ratio > UIMain::kPadRatio) || !mainGameUi) return;
  engine::Object* hint = engine::ui::FindElement(*mainGameUi, "hint");
  engine::Object* place = engine::ui::FindElement(*mainGameUi, "hintWidePlace");
  auto* to = hint ? hint->GetComponent<engine::ui::RectTransform>() : nullptr;
  auto* from = place ? place->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!to || !from) return;
  // The anchors, pivot and size are copied along with the position, since the position is measured
  // from them and would mean another place without them.
  to->anchorMin = from->anchorMin;
  to->anchorMax = from->anchorMax;
  to->pivot = from->pivot;
  to->anchoredPosition = from->anchoredPosition;
  to->sizeDelta = from->sizeDelta;
}

void GameUI::ShowLevelComplete() {
  LevelManager* levels = Levels();
  if (!levels) return;
  levels->SetToNextLevel();
  if (RedEnvelopeUI::inst) RedEnvelopeUI::inst->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  // The play time is cut to whole seconds: 42.9 is reported as 42.
  if (CAnalytics::inst)
    CAnalytics::inst->OnLevelComplete(levels->curLevel,
                                      static_cast<int32_t>(GetApp().Time() - levelStartTime));
  ORBSDK::Analytics::LogReYunEvent("event_5");
  ORBSDK::Analytics::SetThinkTrackEvent("level");
}

void GameUI::ShowTaskButtons(bool shown) {
  for (engine::ui::Button* b : {taskBtn, dailyBtn})
    if (b) b->GetObject().SetActive(shown);
}

void GameUI::OnClickHome() {
  MusicManager::PlayUIClick();
  if (MazeGameManager* maze = Maze()) maze->BackToLevelSelect();
  if (LevelSelect()) LevelSelect()->InitLevelSelect();
  if (CVemora::instance) {
    CVemora::instance->OnHideBanner();
    CVemora::instance->OnShowIntersPage("back_menu");
  }
}

void GameUI::OnClickSkip() {
  MusicManager::PlayUIClick();
  if (MazeGameManager* maze = Maze()) {
    // The same two steps that Floor takes when the last tile is painted, so a skipped level is
    // closed like a won one before the shared completion runs.
    maze->isFinishGame = true;
    maze->CloseCurrentBallTrail();
  }
  ShowLevelComplete();
  if (UserDataStorage* record = UserDataStorage::inst) {
    // Each counter is raised before the save that follows it, so that save sees the new value.
    record->todaySkipLevelNum += 1;
    record->SaveUserContentsToNetwork();
    record->totalSkipLevelNum += 1;
    record->SaveTemporaryToServer();
  }
}

void GameUI::OnClickRestart() {
  MusicManager::PlayUIClick();
  if (MazeGameManager* maze = Maze()) maze->RestartLevel();
  if (CAnalytics::inst) CAnalytics::inst->OnLevelStart(0);
  // Time spent before the restart does not count towards the reported play time.
  levelStartTime = GetApp().Time();
}

void GameUI::OnClickWithdraw() {
  MusicManager::PlayUIClick();
  if (MyPurseUI::Instance) MyPurseUI::Instance->InitMyPurseUI();
  if (CAnalytics::inst) CAnalytics::inst->OnWithdrawClick();
}

void GameUI::OnClickTask() {
  MusicManager::PlayUIClick();
  if (TaskUI::Instance) TaskUI::Instance->InitTaskUI();
}

void GameUI::OnClickDaily() {
  MusicManager::PlayUIClick();
  // Tells a click from the opening at start-up, which passes "auto".
  if (DailyUI::Instance) DailyUI::Instance->InitDailyUI("manual");
  if (CAnalytics::inst) CAnalytics::inst->OnDailyCheckInClick();
}

void GameUI::OnClickPiggyBank() {
  MusicManager::PlayUIClick();
  if (PiggyBankUI::inst) PiggyBankUI::inst->InitPuggyBankUI("manual");
  if (CAnalytics::inst) CAnalytics::inst->OnPiggyClick();
}

void GameUI::Update() {
  // The flag is cleared on sending, and an empty or failed answer sets it again through
  // NeedRequest. With a request at 100 s and an empty answer at 102 s, the next one goes out at
  // 160 s at the earliest.
  if (needRequest && GetApp().Time() - preRequestPlayListTime >= kPlayListRequestSpacing &&
      NetworkManager::inst) {
    NetworkManager::inst->GetWithdrawPlayList();
    preRequestPlayListTime = GetApp().Time();
    needRequest = false;
  }
}

void GameUI::RefreshUserInfo() {
  const float amount = UserDataStorage::inst ? UserDataStorage::inst->userAmount : 0.f;
  // Two decimals are kept, so 12.5 reads 12.50; without a user record the balance shows as 0.00.
  userAccountText = fmt::format("{:.2f}<size=34>元</size>", amount);
  if (userAccountTextLabel) userAccountTextLabel->text = userAccountText;
  if (LevelSelectUI* select = LevelSelect(); select && select->userAmount_Text)
    select->userAmount_Text->text = userAccountText;
}

void GameUI::RefreshUserAmount(float timer) {
  // A refresh asked for while the screen is inactive is dropped, not queued.
  if (!IsActiveAndEnabled()) return;
  StartRoutine(RefreshUserAmountAfter(timer));
}

engine::Routine GameUI::RefreshUserAmountAfter(float timer) {
  // The delay starts counting when refreshing is allowed, not when it was asked for.
  co_await engine::WaitUntil([this] { return canRefreshUserAmount; });
  co_await engine::WaitSeconds(timer);
  // The amount is read here, after both waits, so the text shows the balance of this moment and
  // not that of the call.
  RefreshUserInfo();
}

// ---- piggy-bank countdown

std::string GameUI::FormatCountDown(std::chrono::duration<double> span) {
  // Hours, minutes and seconds of the span, each truncated like a time span's parts.
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  // 3725 seconds give 1, 2 and 5, shown as 01:02:05. The remainder by 24 drops whole days, so
  // 90000 seconds (25 hours) show 01:00:00.
  const long long hours = (whole / 3600) % 24, minutes = (whole / 60) % 60, seconds = whole % 60;
  return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

void GameUI::StartPiggyCountDown() {
  const Clock::time_point now = Fun::GetServerDate();
  // 86400 is the number of seconds in a day: today's day number plus one, turned back into a time,
  // is the next midnight. At 21:30:00 this leaves 9000 seconds, shown as 02:30:00.
  const Clock::time_point midnight = Fun::TimeCycleBack(Fun::TimeCycle(now, 86400) + 1, 86400);
  ts = midnight - now;
  isCountDown = true;
  // Two routines running at once would each take a second off ts, and the countdown would run at
  // double speed.
  if (piggyCountDownRoutinue) StopRoutine(piggyCountDownRoutinue);
  piggyCountDownRoutinue = StartRoutine(PiggyCountDown());
}

void GameUI::ShowCountDown() {
  // Formatted once, so the game screen, the level select and the piggy-bank panel show the same
  // text.
  const std::string text = FormatCountDown(ts);
  if (piggyBankText) piggyBankText->text = text;
  if (LevelSelectUI* select = LevelSelect(); select && select->piggyTime_Text)
    select->piggyTime_Text->text = text;
  if (PiggyBankUI::inst) PiggyBankUI::inst->SetCountDown(text);
}

engine::Routine GameUI::PiggyCountDown() {
  while (isCountDown) {
    ShowCountDown();
    co_await engine::WaitSeconds(1);
    // The time left is counted down here and not read from the clock each second. Any drift this
    // builds up ends at zero, where ts is worked out afresh from the server clock.
    ts -= std::chrono::seconds(1);
    // ts can hold a fraction of a second, so it may step past zero: 0.4 becomes -0.6. A test for
    // equality would miss that.
    if (ts.count() <= 0) {
      // A panel left open across midnight would go on showing the old day; a closed one is not
      // touched.
      if (PiggyBankUI::inst && PanelOpen("piggyUI")) PiggyBankUI::inst->RefreshPiggBankUI(false);
      // The next day's countdown.
      const Clock::time_point now = Fun::GetServerDate();
      ts = Fun::TimeCycleBack(Fun::TimeCycle(now, 86400) + 1, 86400) - now;
    }
  }
}

// ---- coupon fly effect

void GameUI::ShowRedPacketEffect() {
  // A null target is allowed on either side and makes PlayCouponEffect leave out that flight.
  PlayCouponEffect(effectTarget, piggyBankBtn ? &piggyBankBtn->GetObject() : nullptr);
}

void GameUI::PlayCouponEffect(engine::Object* target, engine::Object* piggyTarget) {
  engine::App& app = GetApp();
  // Start: the middle of the screen across, the height of the packet's coupon line.
  float packetY = 0;
  if (UIMain::inst)
    if (auto* rect = engine::ui::FindElement<engine::ui::RectTransform>(UIMain::inst->GetObject(),
                                                                        "packetGetRect"))
      packetY = rect->anchoredPosition.y;
  engine::ui::Canvas* canvas = engine::ui::Ui(app).canvas;
  const float unitsToPixels = canvas ? canvas->ScaleFactor() : 1.f;
  // packetY counts canvas units from the middle of the screen, so it is scaled to pixels before
  // half the height is added. On 1080 by 1920 with scale 2, a packetY of 100 gives the point (540,
  // 1160).
  const engine::Vec2 screen{static_cast<float>(app.ScreenWidth() / 2),
                            packetY * unitsToPixels + static_cast<float>(app.ScreenHeight() / 2)};
  const engine::Vec2 start = canvas ? canvas->ScreenToCanvas(screen) : screen;

  // Each pair is the parent the effect is placed under and the object it flies to. The balance
  // effect sits beside its target, the piggy effect inside the button. A parent that is set
  // implies a target that is set, so the loop uses `to` without testing it.
  const std::pair<engine::Object*, engine::Object*> flights[] = {
      {target ? target->Parent() : nullptr, target}, {piggyTarget, piggyTarget}};
  for (auto [parent, to] : flights) {
    if (!parent || !effectPrefab) continue;
    engine::Object* effect =
        EffectPools::inst ? EffectPools::inst->Take(ParticleTarget::kCouponBurst, parent) : nullptr;
    if (effect) {
      // An effect from the pool may have played before and has to be started again; one fresh from
      // the template is used as it comes.
      if (auto* burst = effect->GetComponent<ParticleTarget>()) burst->Restart();
    } else {
      effect = effectPrefab(parent);
    }
    if (!effect) continue;
    if (auto* rt = effect->GetComponent<engine::ui::RectTransform>()) {
      const engine::ui::Placement within = engine::ui::PlacementOf(*parent);
      const engine::Vec2 local = within.ToLocal(start);
      // With both anchors at (0, 0) the position counts from the corner of the parent's rectangle,
      // so the rectangle's origin is subtracted: local x 20 in a rectangle starting at x -50 gives
      // 70.
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->anchoredPosition = {local.x - within.rect.x, local.y - within.rect.y};
    }
    effect->localScale = to->localScale;
    // Set for every flight, because a pooled effect may still point at an earlier target.
    if (auto* pull = effect->GetComponent<ParticleTarget>()) pull->target = to;
  }
  // Started once per call, outside the loop, so two flights share one sound.
  StartRoutine(PacketFlySound());
}

engine::Routine GameUI::PacketFlySound() {
  co_await engine::WaitSeconds(0.5);
  if (gameRoot::inst && gameRoot::inst->musicManager)
    gameRoot::inst->musicManager->OnPlayPakectFly();
}

// ---- withdrawal notices

void GameUI::ShowNotice() {
  NetworkManager* net = NetworkManager::inst;
  LevelSelectUI* select = LevelSelect();
  // Also the way out of the notice loop: after the last entry is removed, the completion callback
  // arrives here with an empty list.
  if (!net || !net->withdrawPlayLists || net->withdrawPlayLists->empty()) {
    NeedRequest();
    return;
  }
  noticeShown = true;
  if (noticeObj) noticeObj->SetActive(true);
  if (select && select->notice_Obj) select->notice_Obj->SetActive(true);
  AnimateNotice(net->withdrawPlayLists->front());
}

void GameUI::AnimateNotice(const WithdrawPlayList& entry) {
  const std::string amount = CFunc::NumberText(entry.cashAmount);
  noticeText1 = fmt::format(" <color=#ffde00>{0}</color> 成功提现<color=#ffde00>{1}</color>元!",
                            entry.userName, amount);
  if (!noticeText1_Rect) return;
  if (noticeText1Label) noticeText1Label->text = noticeText1;
  const float startX = noticeMask ? noticeMask->Size().x : 0;
  // One text, one move: a list arriving mid-move starts over with its own first entry.
  GetApp().Tweens().KillTarget(&noticeText1_Rect->GetObject(), false);
  noticeText1_Rect->anchoredPosition.x = startX;
  // The fitter runs now because the width read next decides where the move ends; without it that
  // could still be the width of the previous text.
  if (sizeFitter) sizeFitter->SetLayoutHorizontal();
  const float width = noticeText1_Rect->Size().x;
  // The text enters at the right edge of the strip and leaves fully on the left: a strip 600 wide
  // and a text 400 wide give a move from 600 to -400. The time is fixed, so longer texts move
  // faster.
  MoveAnchoredX(*noticeText1_Rect, -width, kNoticeSeconds)->OnComplete([this] {
    // The list is looked up again instead of using `entry`, which may no longer exist if the list
    // was replaced during the move.
    NetworkManager* net = NetworkManager::inst;
    if (net && net->withdrawPlayLists && !net->withdrawPlayLists->empty())
      net->withdrawPlayLists->erase(net->withdrawPlayLists->begin());
    ShowNotice();
  });

  LevelSelectUI* select = LevelSelect();
  if (!select || !select->noticeText_Rect) return;
  if (select->notice_Text) select->notice_Text->text = noticeText1;
  GetApp().Tweens().KillTarget(&select->noticeText_Rect->GetObject(), false);
  select->noticeText_Rect->anchoredPosition.x = startX;
  if (select->sizeFitter) select->sizeFitter->SetLayoutHorizontal();
  // Uses the same start, width and duration, so both strips run in step. It has no completion step
  // of its own, since a second one would remove two entries per pass.
  MoveAnchoredX(*select->noticeText_Rect, -width, kNoticeSeconds);
}

void GameUI::NeedRequest() {
  noticeShown = false;
  if (noticeObj) noticeObj->SetActive(false);
  if (LevelSelectUI* select = LevelSelect(); select && select->notice_Obj)
    select->notice_Obj->SetActive(false);
  // Just leaves a mark: Update sends the request when the spacing allows, so repeated calls here
  // cause no extra traffic.
  needRequest = true;
}
