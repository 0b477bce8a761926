/*
 * Plays the game on its own, as a player would. Play leads from the splash through sign-in, the
 * start-of-day rewards, the levels, the tasks and a withdrawal to the end of the run. Its steps
 * send touches and text through the engine's Input and then wait with WaitFor for what the screen
 * should show. A timeout calls Fail, which sets a flag and asks the game to quit but does not
 * unwind the callers, so a caller has to test failed after a wait before it goes on.
 * WatchNetworkMessages runs beside Play and can set the same flag.
 */
#include "desktop/AutoPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "bridge/standin/AdsStandin.h"
#include "desktop/AdOverlay.h"
#include "engine/App.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/ResidentMemory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"
#include "game/account/AuditVerification.h"
#include "game/account/LoginUI.h"
#include "game/ads/AdsManager.h"
#include "game/ads/SplashADSample.h"
#include "game/app/QuitGame.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UINetErr.h"
#include "game/app/UITextHint.h"
#include "game/app/gameRoot.h"
#include "game/maze/LevelManager.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeSolver.h"
#include "game/player/UserDataStorage.h"
#include "game/rewards/AmountItem.h"
#include "game/rewards/DailyUI.h"
#include "game/rewards/MyPurseUI.h"
#include "game/rewards/PiggyBankUI.h"
#include "game/rewards/RedEnvelopeUI.h"
#include "game/rewards/VerificationUI.h"
#include "game/rewards/WithdrawalsUI.h"
#include "game/server/NetworkManager.h"
#include "game/tasks/AchieveOne.h"
#include "game/tasks/TaskOne.h"
#include "game/tasks/TaskUI.h"
#include "game/util/CFunc.h"

namespace desktop {

namespace {

// Accepts null, so the result of a lookup can be passed in directly: a missing element counts as
// not shown.
bool Shown(engine::Object* obj) {
  return obj && obj->ActiveInHierarchy();
}

// An element by name, or "panel/name" for one below a panel (names repeat between panels).
engine::Object* Element(const std::string& name) {
  if (!UIMain::inst) return nullptr;
  // Only the first slash separates: "packetUI/getBtn" looks for packetUI in the whole interface
  // and then for getBtn below it. Null comes back when either is missing, which Shown and Tap
  // accept.
  const auto slash = name.find('/');
  if (slash == std::string::npos) return engine::ui::FindElement(UIMain::inst->GetObject(), name);
  engine::Object* panel = engine::ui::FindElement(UIMain::inst->GetObject(), name.substr(0, slash));
  return panel ? engine::ui::FindElement(*panel, name.substr(slash + 1)) : nullptr;
}

// Reads the interface's own list of open panels, so a panel counts as open by its name there,
// whether or not something covers it.
bool PanelOpen(const std::string& name) {
  if (!UIMain::inst) return false;
  const auto& open = UIMain::inst->curPanel;
  return std::find(open.begin(), open.end(), name) != open.end();
}

// How the hint toast begins while the account's rewarded videos are restricted.
constexpr const char* kRestrictionHint = "账户限制中";

bool GameScreenUp() {
  return PanelOpen("gameUI");
}

// A network failure the game tells the player about, read from the screen's own text: the
// login screen's tip, the toast, the tip popup or the network-error dialog; "" while none shows.
std::string NetworkMessageShown() {
  // Takes null labels, so the places below need to check just their screen, not each text on it.
  auto network = [](const engine::ui::Text* t) {
    return t && t->text.find("网络异常") != std::string::npos;
  };
  if (LoginUI* login = LoginUI::inst; login && Shown(login->tips_Obj) && network(login->tips_Text))
    return login->tips_Text->text;
  if (UITextHint* hint = UITextHint::inst; hint && Shown(&hint->GetObject()))
    for (const engine::ui::Text* t : {hint->topTxtLabel, hint->centerTxtLabel})
      if (network(t)) return t->text;
  // The popup must be marked visible as well as active, so that a text left from an earlier popup
  // does not end the run.
  if (TipsUI* tips = TipsUI::inst;
      tips && tips->visible && Shown(&tips->GetObject()) && network(tips->contentTextLabel))
    return tips->contentTextLabel->text;
  if (UINetErr* dialog = UINetErr::inst;
      dialog && Shown(&dialog->GetObject()) && network(dialog->txtNetworkError))
    return dialog->txtNetworkError->text + (dialog->txt2 ? " " + dialog->txt2->text : "");
  return "";
}

}  // namespace

AutoPlayer& AutoPlayer::Install(engine::App& app, int levels) {
  AutoPlayer& player = app.CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
  player.levels = levels;
  return player;
}

void AutoPlayer::Start() {
  // Started side by side: the watcher can end the run while Play is still waiting for something
  // that will not come.
  StartRoutine(Play());
  StartRoutine(WatchNetworkMessages());
}

engine::Routine AutoPlayer::WatchNetworkMessages() {
  while (!failed && !finished) {
    // A network failure the player is told about ends the demo: it would get no further.
    if (const std::string message = NetworkMessageShown(); !message.empty()) {
      Fail(fmt::format("the game says \"{}\" (the last stage: {})", message, lastStage));
      co_return;
    }
    co_await engine::NextFrame();
  }
}

// The text is kept even when printing is off, because the message about a network failure names
// the last stage.
void AutoPlayer::Stage(const std::string& text) {
  lastStage = text;
  if (!printStages) return;
  std::printf("autoplay [%6.2f s]: %s\n", static_cast<double>(GetApp().Time()), text.c_str());
  // Flushed line by line, so that the progress can be followed when the output goes to a pipe or
  // file.
  std::fflush(stdout);
}

void AutoPlayer::Fail(const std::string& why) {
  // Set before the game is asked to quit, so routines that still get a frame stop at their next
  // check.
  failed = true;
  std::fprintf(stderr, "autoplay: %s\n", why.c_str());
  QuitGame::ExitGameConfirm("");
}

// The condition and the stage name are taken by value because they must live across frames. The
// condition is tested before the deadline: one that already holds costs no frame, and one that
// comes true on the last frame still counts. Time is the game's, as App::Time() gives it.
engine::Routine AutoPlayer::WaitFor(std::function<bool()> pred, std::string stage) {
  const float deadline = GetApp().Time() + kStageTimeout;
  while (!pred()) {
    if (GetApp().Time() > deadline) {
      Fail(fmt::format("gave up waiting for {} after {} s", stage, kStageTimeout));
      co_return;
    }
    co_await engine::NextFrame();
  }
}

// A missing element is passed over in silence; the caller's next WaitFor is what reports that
// nothing happened.
engine::Routine AutoPlayer::Tap(engine::Object* element) {
  if (!element) co_return;
  auto* rect = element->GetComponent<engine::ui::RectTransform>();
  engine::ui::Canvas* canvas = engine::ui::Ui(GetApp()).canvas;
  if (!rect || !canvas) co_return;
  const engine::ui::Rect r = rect->WorldRect();
  // The middle of the element, converted from canvas units to the screen pixels that Input works
  // in.
  const engine::Vec2 px = canvas->CanvasToScreen({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
  engine::Input& input = GetApp().GetInput();
  input.FingerDown(0, px);
  // Press and release fall in different frames, so the interface sees both; the frame after the
  // release lets the click take effect before the caller looks.
  co_await engine::NextFrame();
  input.FingerUp(0, px);
  co_await engine::NextFrame();
}

engine::Routine AutoPlayer::Swipe(Dir dir) {
  engine::Input& input = GetApp().GetInput();
  const engine::Vec2 from{GetApp().ScreenWidth() * 0.5f, GetApp().ScreenHeight() * 0.5f};
  // A step of one row down and no columns, on a 1080 by 1920 screen, drags from (540, 960) to
  // (540, 800).
  const GridStep step = DirStep(dir);
  // Screen y grows upwards while rows grow downwards; 160 px is well past the 50 px a swipe
  // needs.
  const engine::Vec2 to{from.x + 160.f * static_cast<float>(step.dc),
                        from.y - 160.f * static_cast<float>(step.dr)};
  input.FingerDown(0, from);
  // Down, move and up each get their own frame, so the game sees a drag and not a finger that
  // jumps.
  co_await engine::NextFrame();
  input.FingerMove(0, to);
  co_await engine::NextFrame();
  input.FingerUp(0, to);
  co_await engine::NextFrame();
}

engine::Routine AutoPlayer::Play() {
  Stage("starting");
  co_await WatchSplash();
  if (failed) co_return;
  // Either screen ends the wait: a new player gets one of the two login forms, and a returning one
  // goes straight to the game.
  co_await WaitFor(
      [] {
        return GameScreenUp() || (LoginUI::inst && (Shown(LoginUI::inst->loginObj) ||
                                                    Shown(LoginUI::inst->oneCheckObj)));
      },
      "the login screen or the game screen");
  if (failed) co_return;
  if (!GameScreenUp()) {
    sawLoginScreen = true;
    co_await SignIn();
    if (failed) co_return;
  } else {
    Stage("returning player: straight to the game screen");
  }
  co_await WaitFor(GameScreenUp, "the game screen");
  if (failed) co_return;
  reachedGameScreen = true;
  Stage(fmt::format("game screen (level {})", gameRoot::inst && gameRoot::inst->levelManager
                                                  ? gameRoot::inst->levelManager->curLevel
                                                  : 0));
  // The view alone does not say that the panel is open, so both are asked. The form has to go
  // first, because the game waits behind it.
  if (AuditVerification::inst &&
      AuditVerification::inst->shownView == AuditVerification::View::RealName &&
      PanelOpen("AuditVerificationUI")) {
    co_await FillInRealName();
    if (failed) co_return;
  }
  co_await StartOfDayRewards();
  if (failed) co_return;
  while (levelsWon < levels && !failed && !listEnded) co_await PlayLevel();
  if (failed) co_return;
  // Tasks and the withdrawal come after at least one win; a run that found no level to play goes
  // straight to the final balance.
  if (levelsWon > 0) {
    co_await DayRewards();
    if (failed) co_return;
    co_await WithdrawSmallestTier();
    if (failed) co_return;
  }
  // The balance is what the last account reply says, once the replies have settled.
  co_await WaitForReplies();
  if (failed) co_return;
  if (UserDataStorage* record = UserDataStorage::inst) {
    heldBackToday = static_cast<long long>(record->userTodayPiggyNum);
    Stage(fmt::format("held back today for tomorrow's piggy bank: {} coupons", heldBackToday));
    finalCoins = record->userCoinsNum;
    Stage(fmt::format("final coupon balance: {} ({:.2f} 元)", finalCoins, record->userAmount));
  }
  if (showRecords) {
    co_await ShowWithdrawalRecords();
    if (failed) co_return;
  }
  Stage(fmt::format("done: {} levels played", levelsWon));
  // Also stops WatchNetworkMessages, so a network message shown while the game quits cannot turn a
  // finished run into a failed one.
  finished = true;
  QuitGame::ExitGameConfirm("");
}

// Replies count as settled after 30 quiet frames in a row. A frame with a request in flight leaves
// the counter at 1, and the 30th quiet frame after it makes 31 and ends the wait. A request sent
// in answer to a reply starts the count again. The counter is a member, so two of these waits must
// not run at once.
engine::Routine AutoPlayer::WaitForReplies() {
  settledFrames_ = 0;
  co_await WaitFor(
      [this] {
        if (GetApp().Http().InFlight() > 0) settledFrames_ = 0;
        return ++settledFrames_ > 30;
      },
      "the last replies");
}

engine::Routine AutoPlayer::WatchSplash() {
  if (!SplashADSample::inst) co_return;  // a run that did not start with the splash scene
  sawSplash = true;
  Stage("splash screen: the ad SDK starts, the main scene loads behind it");
  const float start = GetApp().Time();
  // Captured by reference below, which works because this routine's frame stays alive, suspended,
  // while WaitFor runs.
  bool adShown = false, over = false, handedOff = false;
  co_await WaitFor(
      [&] {
        using Format = bridge::standin::AdsStandin::Format;
        auto* ads = bridge::standin::AdsStandin::Current();
        // Asks the network and the overlay, since an ad may play without a view and a view may be
        // on screen in its own right.
        const bool showing = (ads && ads->IsShowing(Format::Splash)) || FullScreenAdShown();
        if (showing && !adShown) {
          adShown = true;
          Stage(fmt::format("splash ad shown ({:g} s countdown)",
                            ads ? ads->GetScript().interstitialSeconds : 0.f));
        }
        // Each of these latches once, so its stage is printed a single time although the condition
        // runs in each frame.
        if (!over && gameRoot::inst && gameRoot::inst->splashIsClose) {
          over = true;
          splashSeconds = GetApp().Time() - start;
          Stage(fmt::format("splash phase over after {:.2f} s (splashIsClose)", splashSeconds));
        }
        if (!handedOff && !SplashADSample::inst) {
          handedOff = true;
          Stage("splash screen removed: the main scene is ready");
        }
        // All three are needed and may come in different orders: the splash phase over, the splash
        // screen removed and no ad left showing.
        return over && handedOff && !showing;
      },
      "the end of the splash");
  if (!failed && adShown) Stage("splash ad over");
}

// The tap gives the field the focus, without which the text would have no receiver; the text then
// arrives in one piece.
engine::Routine AutoPlayer::Type(engine::ui::InputField* field, std::string text) {
  if (!field) co_return;
  co_await Tap(&field->GetObject());
  GetApp().GetInput().TextEntered(std::move(text));
  co_await engine::NextFrame();
}

engine::Routine AutoPlayer::FillInRealName() {
  AuditVerification* audit = AuditVerification::inst;
  Stage("real-name form (review build): the game waits behind it; typing the adult test identity");
  co_await Type(audit->nameInput, kTestName);
  co_await Type(audit->cardInput, kTestCardNo);
  if (audit->bindBtn) co_await Tap(&audit->bindBtn->GetObject());
  // Both outcomes end the wait: a pass closes the panel, a refusal keeps it open and switches it
  // to the exit notice.
  co_await WaitFor(
      [audit] {
        return !PanelOpen("AuditVerificationUI") ||
               audit->shownView == AuditVerification::View::ExitGame;
      },
      "the real-name check");
  if (failed) co_return;
  // Still open after the wait means the exit notice, the other way the condition could be met.
  if (PanelOpen("AuditVerificationUI")) {
    Fail("the real-name check sent the test identity to the exit notice");
    co_return;
  }
  passedRealName = true;
  Stage(fmt::format("real-name check passed: \"{}\"",
                    UITextHint::inst ? UITextHint::inst->centerTxt : std::string()));
}

engine::Routine AutoPlayer::SignIn() {
  LoginUI* login = LoginUI::inst;
  const bool oneCheck = Shown(login->oneCheckObj);
  Stage(oneCheck ? "login screen (quick login)" : "login screen");
  engine::ui::Toggle* agree = oneCheck ? login->oneCkeckToggle : login->userProtocol;
  // Tapped only when it is off, as a tap on a ticked box would clear it.
  if (agree && !agree->IsOn()) co_await Tap(&agree->GetObject());
  co_await Tap(oneCheck ? &login->oneCheckLogInBtn->GetObject() : &login->LoginBtn->GetObject());
  Stage("WeChat asked");
  // On the desktop the authorization sheet asks; the demo allows.
  for (int frame = 0; frame < 600 && !GameScreenUp(); ++frame) {
    // Looked up anew in each frame, because the sheet comes up some time after the login tap.
    engine::Object* allow = Element("wxAllowBtn");
    if (Shown(allow)) {
      co_await Tap(allow);
      break;
    }
    // When WeChat answers by itself no sheet appears, and the loading view shows that the sign-in
    // is already under way. If neither comes within 600 frames, the wait below decides.
    if (Shown(login->loadingObj)) break;
    co_await engine::NextFrame();
  }
  co_await WaitFor([login] { return Shown(login->loadingObj) || GameScreenUp(); }, "the sign-in");
  if (failed) co_return;
  Stage("signed in, loading the account");
}

engine::Routine AutoPlayer::PlayLevel() {
  MazeGameManager* maze = gameRoot::inst ? gameRoot::inst->mazeGame : nullptr;
  LevelManager* levelsMgr = gameRoot::inst ? gameRoot::inst->levelManager : nullptr;
  if (!maze || !levelsMgr) {
    Fail("no board");
    co_return;
  }
  const int level = levelsMgr->curLevel;
  // Levels count from 1, so level 3 is levelDatas[2]. A level past the list is no failure:
  // listEnded stops Play's loop and the run goes on to the rewards.
  if (level < 1 || static_cast<size_t>(level) > maze->levelDatas.size()) {
    listEnded = true;
    Stage(fmt::format("the level list ends at level {}: nothing more to play",
                      maze->levelDatas.size()));
    co_return;
  }
  // Usually the level before has prepared this one already; the work is done here for the first
  // level or when the game moved to an unexpected one.
  if (preparedLevel_ != level) PrepareSolution(level);
  if (PanelOpen("levelSelectUI")) {
    // The level select scrolls to the level in progress; its cell starts it.
    engine::Object* cell = Element("levelSelectUI/levelCell_" + std::to_string(level));
    engine::Object* button = cell ? engine::ui::FindElement(*cell, "levelSelctBtn") : nullptr;
    if (!Shown(button)) {
      Fail(fmt::format("the level select shows no cell for level {}", level));
      co_return;
    }
    Stage(fmt::format("level select: tapping level {}", level));
    co_await Tap(button);
    co_await WaitFor([] { return !PanelOpen("levelSelectUI"); }, "the level to open");
    if (failed) co_return;
  }
  co_await ClearAds();
  // isGamePause is waited for as true, together with a board that is neither finished nor moving:
  // that is the state in which the first swipe is made.
  co_await WaitFor([maze] { return !maze->isFinishGame && !maze->isMove && maze->isGamePause; },
                   fmt::format("level {} to take swipes", level));
  if (failed) co_return;
  // Not WaitFor: the solver may take longer than a stage is allowed without ending the run.
  co_await engine::WaitUntil([this] { return SolutionReady(); });
  // Copied out of the future, because preparing the next level below replaces solution_ while
  // these moves are still being swiped.
  const std::optional<std::vector<Dir>> moves = solution_.get();
  if (!moves) {
    Fail(fmt::format("level {} has no solution", level));
    co_return;
  }
  // The next level's swipes are worked out while this one is played.
  PrepareSolution(level + 1);
  for (Dir d : *moves) {
    co_await Swipe(d);
    // The next swipe of a solution starts from where the last one left the ball, so it has to come
    // to rest first.
    co_await engine::WaitUntil([maze] { return !maze->isMove; });
    // A win moves the game to another level; moves left over must not be swiped on the new board.
    if (levelsMgr->curLevel != level) break;
  }
  co_await WaitFor([levelsMgr, level] { return levelsMgr->curLevel != level; },
                   fmt::format("level {} to be won", level));
  if (failed) co_return;
  ++levelsWon;
  std::string won =
      fmt::format("level {} won in {} swipes ({} of {})", level, moves->size(), levelsWon, levels);
  if (printStages) {
    // The scene without the boards comes back to the same size after every level; the boards
    // follow the level's size. Counted for the printed line only: a walk of the whole scene and
    // a read of the process's status are no part of a frame of the game.
    const size_t boards = (maze->map1 ? maze->map1->DescendantCount() : 0) +
                          (maze->map2 ? maze->map2->DescendantCount() : 0);
    sceneObjects = GetApp().Root().DescendantCount() - boards;
    won += fmt::format("; {} objects besides {} on the boards, {:.1f} MB resident", sceneObjects,
                       boards, static_cast<double>(engine::ResidentMemoryKb()) / 1024.0);
  }
  Stage(won);
  // The win opens a red packet that covers the board, so it is dealt with here, before Play starts
  // the next level.
  co_await WaitFor([] { return PanelOpen("packetUI"); }, "the pass-level red packet");
  if (failed) co_return;
  co_await TakePacket();
}

// The toast's text counts only while tipState says a hint is up, so an old one is not taken for an
// answer to the last tap.
std::string AutoPlayer::HintShown() {
  UITextHint* hint = UITextHint::inst;
  return hint && hint->tipState != 0 ? hint->topTxt : std::string();
}

// Asks the network and not the overlay, so it also works in a run without adOverlay.
bool AutoPlayer::RewardVideoPlaying() {
  bridge::standin::AdsStandin* network = bridge::standin::AdsStandin::Current();
  return network && network->IsShowing(bridge::standin::AdsStandin::Format::Reward);
}

// Leaves a valid future in solution_ on each path, so PlayLevel can wait in the same way whether
// the moves were stored, are being computed or do not exist.
void AutoPlayer::PrepareSolution(int level) {
  preparedLevel_ = level;
  const MazeGameManager* maze = gameRoot::inst ? gameRoot::inst->mazeGame : nullptr;
  // Reached for the level after the last one, among others: a future that is ready and holds
  // nothing lets the wait end at once.
  if (!maze || level < 1 || static_cast<size_t>(level) > maze->levelDatas.size()) {
    std::promise<std::optional<std::vector<Dir>>> none;
    none.set_value(std::nullopt);
    solution_ = none.get_future().share();
    return;
  }
  const LevelData& data = maze->levelDatas[static_cast<size_t>(level - 1)];
  // The stored moves are used only when they can be read, are not empty and win in a simulation;
  // otherwise the solver works out its own.
  if (std::optional<std::vector<Dir>> shipped = DirsFromLetters(data.solution);
      shipped && !shipped->empty() && MazeSolver::Simulate(data, *shipped).won) {
    std::promise<std::optional<std::vector<Dir>>> ready;
    ready.set_value(std::move(shipped));
    solution_ = ready.get_future().share();
    return;
  }
  // The level is copied into the task, so the thread does not read the game's list. launch::async
  // is required: a deferred task never reports ready to the zero-length wait in SolutionReady, and
  // PlayLevel would wait without end.
  solution_ = std::async(std::launch::async, [data] { return MazeSolver::Solve(data); }).share();
}

// A wait of zero seconds just asks for the state, so the frame is not held up while the solver
// works.
bool AutoPlayer::SolutionReady() const {
  return solution_.valid() &&
         solution_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Without an overlay nothing is drawn over the game, so no ad can be in the way of a tap.
bool AutoPlayer::FullScreenAdShown() const {
  if (!adOverlay) return false;
  for (AdOverlay::Format f : {AdOverlay::Format::Reward, AdOverlay::Format::Interstitial,
                              AdOverlay::Format::IntersPage, AdOverlay::Format::Splash})
    if (Shown(adOverlay->ViewOf(f))) return true;
  return false;
}

// Called from wait conditions in each frame. closing_ covers the frames the tap takes, so one ad
// does not get a second tap. The splash is not in the list because the overlay ends it by itself.
void AutoPlayer::CloseFinishedAds() {
  if (!adOverlay || closing_) return;
  for (AdOverlay::Format f : {AdOverlay::Format::Reward, AdOverlay::Format::Interstitial,
                              AdOverlay::Format::IntersPage}) {
    engine::Object* view = adOverlay->ViewOf(f);
    if (Shown(view) && adOverlay->SecondsLeft(f) <= 0) {
      // Watched to the end: the close button, as a player would.
      closing_ = true;
      // Started as a routine of its own, because a wait condition is a plain function and cannot
      // wait for the tap's frames.
      StartRoutine(CloseAd(engine::ui::FindElement(*view, "adCloseBtn")));
      return;
    }
  }
}

engine::Routine AutoPlayer::CloseAd(engine::Object* closeButton) {
  co_await Tap(closeButton);
  // Cleared after the whole tap, so another finished ad can be closed from then on.
  closing_ = false;
}

// Passes at once when no ad is up. Steps that tap call it first, since a full-screen ad would take
// the tap in place of the button below it.
engine::Routine AutoPlayer::ClearAds() {
  co_await WaitFor(
      [this] {
        CloseFinishedAds();
        return !FullScreenAdShown();
      },
      "the ad on screen to end");
}

engine::Routine AutoPlayer::TakePacket() {
  engine::Object* title = Element("packetUI/title_text");
  auto* titleText = title ? title->GetComponent<engine::ui::Text>() : nullptr;
  Stage(fmt::format("red packet \"{}\": opening", titleText ? titleText->text : ""));
  // The free first packet opens at once; every later one after a rewarded video that the
  // stand-in ad network plays (the demo watches it to the end).
  co_await ClearAds();
  co_await Tap(Element("packetUI/getBtn"));
  // Both are asked, because a hint can still be on screen while a video has started; then the
  // packet goes its normal way.
  if (const std::string hint = HintShown();
      hint.starts_with(kRestrictionHint) && !RewardVideoPlaying()) {
    // The account may not watch rewarded videos for a while: the player gives the packet up and
    // plays on.
    Stage(fmt::format("red packet not opened, no video: \"{}\"", hint));
    co_await Tap(Element("packetUI/bottomCloseBtn"));
    co_await WaitFor([] { return !PanelOpen("packetUI"); }, "the red packet to close");
    co_return;
  }
  engine::Object* opened = Element("packetUI/get_obj");  // looked up once, not every frame
  // The video is watched and closed from inside this condition, which holds once the opened packet
  // is visible with no ad over it.
  co_await WaitFor(
      [this, opened] {
        CloseFinishedAds();
        return Shown(opened) && !FullScreenAdShown();
      },
      "the opened red packet");
  if (failed) co_return;
  engine::Object* amount = Element("packetUI/getNum_Text");
  auto* amountText = amount ? amount->GetComponent<engine::ui::Text>() : nullptr;
  Stage(fmt::format("red packet opened: {}", amountText ? amountText->text : ""));
  // Another ad can come up after the packet has opened and would cover the accept button.
  co_await ClearAds();
  co_await Tap(Element("packetUI/acceptBtn"));
  co_await WaitFor([] { return !PanelOpen("packetUI"); }, "the red packet to close");
}

}  // namespace desktop

namespace desktop {

// ---- the withdrawal after the last level

engine::Routine AutoPlayer::WithdrawSmallestTier() {
  co_await WaitForReplies();
  if (failed) co_return;
  NetworkManager* net = NetworkManager::inst;
  UserDataStorage* record = UserDataStorage::inst;
  if (!net || !record || !net->withdrawDic || net->withdrawDic->empty()) {
    Stage("no withdrawal tiers: no withdrawal");
    co_return;
  }
  // Copied, because replies that arrive while the wallet opens may change the list behind the
  // iterator.
  const WithdrawRecords tier = *std::min_element(
      net->withdrawDic->begin(), net->withdrawDic->end(),
      [](const auto& a, const auto& b) { return a.withdrawAmount < b.withdrawAmount; });
  // One yuan is 10000 coupons, so a tier of 0.5 yuan costs 5000.
  const auto cost = static_cast<long long>(tier.withdrawAmount * 10000.f);
  const std::string yuan = CFunc::NumberText(tier.withdrawAmount);
  coinsBeforeWithdrawal = record->userCoinsNum;
  Stage(fmt::format("balance before the withdrawal: {} ({:.2f} 元)", coinsBeforeWithdrawal,
                    record->userAmount));
  // Too small a balance is an ordinary end of this step, not a failure, and the run goes on to its
  // final report.
  if (coinsBeforeWithdrawal < cost) {
    Stage(fmt::format("the smallest tier ({} 元) costs {}: no withdrawal", yuan, cost));
    co_return;
  }

  co_await OpenWallet();
  if (failed) co_return;
  MyPurseUI* purse = MyPurseUI::Instance;
  AmountItem* item = nullptr;
  // The tier is found again by its code, since the wallet has row objects of its own that carry
  // the button to tap.
  if (purse)
    for (AmountItem* candidate : purse->amountItems)
      if (candidate && candidate->record.withdrawCode == tier.withdrawCode) item = candidate;
  if (!item || !item->withdrawBtn) {
    Fail(fmt::format("the wallet shows no tier of {} 元", yuan));
    co_return;
  }
  Stage(fmt::format("wallet: {} coupons, tier {} \"{}\" ({})", purse->curRedNumText,
                    item->amountText, item->needConsumeCoinsNumText, item->conditionText));
  // A tier that is used up also ends the step normally, but the wallet is open by now and has to
  // be closed first.
  if (!item->hasTimes) {
    Stage(fmt::format("the {} 元 tier has none left: no withdrawal", yuan));
    co_await Tap(Element("purseUI/closeBtn"));
    co_return;
  }
  co_await Tap(&item->withdrawBtn->GetObject());
  // The game may ask for the captcha or answer at once with a popup. The popup counts only when it
  // has a text, so that the check below reads a finished answer.
  co_await WaitFor(
      [] {
        return PanelOpen("verificationUI") ||
               (PanelOpen("tipsUI") && TipsUI::inst && !TipsUI::inst->contentText.empty());
      },
      "the captcha");
  if (failed) co_return;
  if (PanelOpen("verificationUI")) {
    co_await SolveCaptcha();
    if (failed) co_return;
  }
  // Passes at once when the popup came without a captcha.
  co_await WaitFor([] { return PanelOpen("tipsUI") && TipsUI::inst; }, "the withdrawal's answer");
  if (failed) co_return;
  // Success is known by the exact text, punctuation included, so this must follow any change to
  // the game's wording.
  if (TipsUI::inst->contentText != "恭喜,提现成功!") {
    Fail(fmt::format("the withdrawal was refused: {}", TipsUI::inst->contentText));
    co_return;
  }
  withdrawnYuan = tier.withdrawAmount;
  Stage(fmt::format("withdrew {} 元", yuan));
  co_await ClearAds();
  co_await Tap(Element("tipsUI/comfirmBtn"));
  co_await WaitFor([] { return !PanelOpen("tipsUI"); }, "the success popup to close");
  if (failed) co_return;
  co_await ClearAds();
  co_await Tap(Element("purseUI/closeBtn"));
  co_await WaitFor([] { return !PanelOpen("purseUI"); }, "the wallet to close");
}

engine::Routine AutoPlayer::OpenWallet() {
  // The wallet from the 提现 button of the screen on show.
  co_await ClearAds();
  // Both screens have a button of this name, so the panel decides which one is tapped.
  engine::Object* walletButton = Shown(Element("mainGameUi/withdrawBtn"))
                                     ? Element("mainGameUi/withdrawBtn")
                                     : Element("levelSelectUI/withdrawBtn");
  co_await Tap(walletButton);
  co_await WaitFor([] { return PanelOpen("purseUI"); }, "the wallet");
  if (failed) co_return;
  // Its tiers and their counts left come in.
  co_await WaitForReplies();
}

engine::Routine AutoPlayer::ShowWithdrawalRecords() {
  co_await OpenWallet();
  if (failed) co_return;
  co_await Tap(Element("purseUI/recordBtn"));
  co_await WaitFor([] { return PanelOpen("withdrawsUI") && WithdrawalsUI::Instance; },
                   "the withdrawal records");
  if (failed) co_return;
  co_await WaitForReplies();
  if (failed) co_return;
  // The list holds the states of the latest look alone, in the order of the panel's rows.
  recordStates.clear();
  for (const auto& row : WithdrawalsUI::Instance->list) {
    recordStates.push_back(row.state);
    Stage(fmt::format("records panel: {} | {} | {}", row.state, row.time, row.amount));
  }
  if (recordStates.empty()) Stage("records panel: no withdrawals");
}

engine::Routine AutoPlayer::SolveCaptcha() {
  // The hole is where the piece must go: the handle moves with the piece, so its middle is
  // dragged from under the piece's middle to under the hole's.
  VerificationUI* captcha = VerificationUI::inst;
  engine::ui::Canvas* canvas = engine::ui::Ui(GetApp()).canvas;
  // Each link can be missing, so the chain ends in null and the check below reports it as one
  // failure.
  auto* handle = captcha && captcha->slider && captcha->slider->handleRect
                     ? captcha->slider->handleRect
                     : nullptr;
  if (!captcha || !canvas || !handle || !captcha->whiteMask || !captcha->colorMask) {
    Fail("the captcha has no slider");
    co_return;
  }
  co_await WaitFor([captcha] { return captcha->inputEnabled; }, "the captcha to take the slider");
  if (failed) co_return;
  const engine::ui::Rect grip = handle->WorldRect();
  // Measured from the piece to the hole in canvas units and added to the grip before the
  // conversion to pixels, so the screen's scale is accounted for. With the piece at 200 and the
  // hole at 520, the grip moves 320 units to the right.
  const float offset =
      captcha->whiteMask->WorldRect().Center().x - captcha->colorMask->WorldRect().Center().x;
  const engine::Vec2 from = canvas->CanvasToScreen(grip.Center());
  const engine::Vec2 to = canvas->CanvasToScreen({grip.Center().x + offset, grip.Center().y});
  Stage(fmt::format("captcha: dragging the slider {:.0f} px to the hole", to.x - from.x));
  engine::Input& input = GetApp().GetInput();
  input.FingerDown(0, from);
  co_await engine::NextFrame();
  constexpr int kSteps = 12;
  // Twelve moves, one a frame, let the slider follow the finger; the last has the factor 12/12 and
  // lies on the target, so the release adds no jump.
  for (int i = 1; i <= kSteps; ++i) {
    input.FingerMove(0, from + (to - from) * (static_cast<float>(i) / kSteps));
    co_await engine::NextFrame();
  }
  input.FingerUp(0, to);
  co_await engine::NextFrame();
  // The closed panel is the proof of a pass; a piece let go in the wrong place would show up as a
  // timeout here.
  co_await WaitFor([] { return !PanelOpen("verificationUI"); }, "the captcha to pass");
}

}  // namespace desktop

namespace desktop {

// ---- the day's rewards: the piggy bank and the check-in at the start, tasks after the levels

namespace {

// The packet just taken was opened and granted: its amount ("" when it was given up).
std::string GrantedPacket() {
  // Reads what the last packet left behind, so it is meaningful right after TakePacket and before
  // another packet opens.
  RedEnvelopeUI* packet = RedEnvelopeUI::inst;
  return packet && packet->getObjShown ? packet->getNum_Text : std::string();
}

// A rewarded video is ready: the player waits for one before opening a packet that needs it.
bool RewardVideoReady() {
  return ORBSDK::AdsManager::instance && ORBSDK::AdsManager::instance->IsAvailableRewardVideo();
}

// A button of the screen on show: the in-level part's or the level select's.
engine::Object* ScreenButton(const std::string& name) {
  // Falls back to the level select's button without checking that it is shown; a missing one makes
  // Tap do nothing, and the caller's wait reports it.
  engine::Object* inLevel = Element("mainGameUi/" + name);
  return Shown(inLevel) ? inLevel : Element("levelSelectUI/" + name);
}

}  // namespace

engine::Routine AutoPlayer::StartOfDayRewards() {
  UserDataStorage* record = UserDataStorage::inst;
  PiggyBankUI* piggy = PiggyBankUI::inst;
  if (record && piggy && PanelOpen("piggyUI")) {
    Stage(fmt::format("piggy bank opened by itself ({}): {} coupons held back yesterday",
                      piggy->enterMode, piggy->amountText));
    if (piggy->canRecieve) {
      // The amount taken is measured on the account and not read from the panel: 1200 before and
      // 1850 once the replies have settled give 650.
      const long long before = record->userCoinsNum;
      co_await Tap(Element("piggyUI/getButton"));
      co_await WaitFor([piggy] { return !piggy->canRecieve; }, "the piggy bank's take");
      if (failed) co_return;
      co_await WaitForReplies();
      if (failed) co_return;
      piggyTaken = record->userCoinsNum - before;
      Stage(fmt::format("piggy bank taken automatically: {} coupons (balance {} -> {})", piggyTaken,
                        before, record->userCoinsNum));
    }
    // Closed in either case, also when there was nothing to take, since the panel would cover what
    // follows.
    co_await Tap(Element("piggyUI/bottomCloseBtn"));
    co_await WaitFor([] { return !PanelOpen("piggyUI"); }, "the piggy bank to close");
    if (failed) co_return;
  }
  if (PanelOpen("dailyUI")) {
    Stage(fmt::format("check-in opened by itself ({})",
                      DailyUI::Instance ? DailyUI::Instance->enterMode : std::string()));
    co_await CheckIn();
  }
}

engine::Routine AutoPlayer::CheckIn() {
  DailyUI* daily = DailyUI::Instance;
  UserDataStorage* record = UserDataStorage::inst;
  if (!daily || !record) co_return;
  if (!daily->checkInEnabled) {
    Stage("check-in: already checked in today");
  } else {
    co_await ClearAds();
    // The check-in is granted through a packet that needs a video, so one must be ready before the
    // button is tapped.
    co_await WaitFor(RewardVideoReady, "a rewarded video for the check-in");
    if (failed) co_return;
    co_await Tap(Element("dailyUI/checkInBtn"));
    co_await WaitFor([] { return PanelOpen("packetUI"); }, "the check-in's red packet");
    if (failed) co_return;
    co_await TakePacket();
    if (failed) co_return;
    // The account's record decides, not the packet's closing: a packet that was given up closes
    // too.
    if (record->isTodayCheck) {
      checkedIn = true;
      Stage(fmt::format("checked in through its packet ({}): day {} of the 14, {} in all",
                        GrantedPacket(), DailyUI::CheckedDaysOfCycle(record->checkInDays, true),
                        record->checkInDays));
    } else {
      Stage("check-in not recorded: its packet was not granted");
    }
  }
  co_await ClearAds();
  co_await Tap(Element("dailyUI/bottomCloseBtn"));
  co_await WaitFor([] { return !PanelOpen("dailyUI"); }, "the check-in to close");
}

engine::Routine AutoPlayer::DayRewards() {
  co_await WaitForReplies();
  if (failed) co_return;
  UserDataStorage* record = UserDataStorage::inst;
  // An ordinary early end: Play goes on to the withdrawal without tasks or check-in.
  if (!record || !record->hasFristShowAdFree) {
    Stage("tasks and check-in wait for the free first packet");
    co_return;
  }
  co_await ClearAds();
  // The check-in may have been done at the start of the run or earlier in the day, and its panel
  // is then not opened again.
  if (!record->isTodayCheck) {
    co_await Tap(ScreenButton("dailyBtn"));
    co_await WaitFor([] { return PanelOpen("dailyUI"); }, "the check-in");
    if (failed) co_return;
    co_await CheckIn();
    if (failed) co_return;
  } else {
    Stage("check-in: done today already");
  }
  co_await ClearAds();
  co_await Tap(ScreenButton("taskBtn"));
  co_await WaitFor([] { return PanelOpen("taskUI"); }, "the task panel");
  if (failed) co_return;
  co_await ClaimTab(false);
  if (failed) co_return;
  co_await Tap(Element("taskUI/achieveBtn"));
  co_await ClaimTab(true);
  if (failed) co_return;
  co_await ClearAds();
  co_await Tap(Element("taskUI/bottomCloseBtn"));
  co_await WaitFor([] { return !PanelOpen("taskUI"); }, "the task panel to close");
}

engine::Routine AutoPlayer::ClaimTab(bool achievements) {
  TaskUI* tasks = TaskUI::Instance;
  if (!tasks) co_return;
  const char* what = achievements ? "achievement" : "daily task";
  // Each claim is one packet; a row whose packet is not granted stays claimable, so the tab is
  // left at the first of those.
  bool tried = false;
  // A limit of 20 claims a tab, so that rows which keep offering a claim cannot hold the run for
  // ever.
  for (int round = 0; round < 20; ++round) {
    TaskRow* row = nullptr;
    if (achievements) {
      for (AchieveOne* one : tasks->achieveOnes)
        if (one && one->getShown && !row) row = one;
    } else {
      for (TaskOne* one : tasks->taskOnes)
        if (one && one->getShown && !row) row = one;
    }
    if (!row) break;
    tried = true;
    // Copied before the claim, because the row may show another task, or new progress, by the time
    // the result is printed.
    const std::string title = row->titleText, progress = row->progressText;
    // The account's count of claims tells whether this one was granted: from 4 to 5 it was, from 4
    // to 4 the packet was given up, and the same row would be found again.
    const int32_t totalBefore = achievements ? UserDataStorage::inst->totalAchieveGetNum
                                             : UserDataStorage::inst->totalTaskGetNum;
    co_await ClearAds();
    co_await WaitFor(RewardVideoReady, fmt::format("a rewarded video for the {}", what));
    if (failed) co_return;
    co_await Tap(&row->getBtn->GetObject());
    co_await WaitFor([] { return PanelOpen("packetUI"); },
                     fmt::format("the {}'s red packet", what));
    if (failed) co_return;
    co_await TakePacket();
    if (failed) co_return;
    const int32_t totalAfter = achievements ? UserDataStorage::inst->totalAchieveGetNum
                                            : UserDataStorage::inst->totalTaskGetNum;
    if (totalAfter == totalBefore) {
      Stage(fmt::format("{} \"{}\" not claimed: its packet was not granted", what, title));
      break;
    }
    (achievements ? achievementsClaimed : tasksClaimed) += 1;
    Stage(fmt::format("{} \"{}\" ({}) claimed through its packet: {}", what, title, progress,
                      GrantedPacket()));
  }
  // A claim that was tried and not granted has printed its own line already, so this one is for a
  // tab with no claimable row from the start.
  if (!tried) Stage(fmt::format("no {} to claim", what));
}

}  // namespace desktop
