// The game screen's set-up, its level cycle and buttons, the balance, the piggy-bank countdown,
// the withdrawal notices and the start-up gates, on the shipped layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "LevelWorld.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/QuitGame.h"
#include "game/maze/WinBurst.h"
#include "game/player/OnlyOnce.h"

namespace {

using level_test::Json;
using level_test::kDt;
using level_test::LevelWorld;

// The two rows differ in isNewUser alone, which picks the screen the player lands on. The inLevel
// column also serves as the expected isGamePause, because that flag is true while the board takes
// swipes and false while another screen has the player, the reverse of what its name suggests.
TEST(GameScreen, NewPlayerPlaysAtOnceAndReturningPlayerLandsOnTheLevelSelect) {
  struct Case {
    bool isNewUser;
    bool inLevel;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isNewUser ? "new player" : "returning player");
    LevelWorld w;
    w.record->isNewUser = c.isNewUser;
    w.levels->curLevel = 3;
    w.record->curLevel = 3;
    // The record and the level number have to be in place first, since this call reads them to
    // choose the screen and to build the board.
    w.game->InitGameUI(true);
    w.app.StepSeconds(1.9f, kDt);
    EXPECT_TRUE(w.Shown("gameUI"));
    EXPECT_EQ(w.Shown("mainGameUi"), c.inLevel);
    EXPECT_EQ(w.Shown("levelSelectUI"), !c.inLevel);
    EXPECT_EQ(w.Registered("levelSelectUI"), !c.inLevel);
    EXPECT_TRUE(w.Registered("gameUI"));
    EXPECT_TRUE(w.InPlaces("level_select"));
    // Swipes reach the board only with the game screen alone open.
    EXPECT_EQ(w.maze->isGamePause, c.inLevel);
    EXPECT_GE(w.maze->levelDatas.size(), 1000u);
    if (c.inLevel) {
      EXPECT_EQ(w.Label("levelText"), "关卡 3");
      EXPECT_FALSE(w.maze->isFinishGame);
      EXPECT_EQ(w.Events("link_start"), std::vector<std::string>{R"({"level":3,"first_begin":1})"});
    } else {
      EXPECT_TRUE(w.Events("link_start").empty());
    }
    // Home reached once as the first time, and again for a new player entering the level.
    EXPECT_EQ(w.Events("firstreach_homepage").size(), 1u);
    EXPECT_EQ(w.Events("reach_homepage").size(), c.isNewUser ? 2u : 1u);
    EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::firstReach));
    // The request reaches the test server only after some frames, so the check steps until it
    // shows up instead of looking at once.
    EXPECT_TRUE(
        w.StepUntil([&] { return w.server->Requests("/account/withdraw/playList").size() == 1; }));
  }
}

// Waiting piggy coupons win over the check-in: the first row has both open to the player and only
// the piggy bank may appear. The last row differs from the second in adFreeShown alone, which is
// enough to hold the check-in back. No frame is stepped before the checks, so the panel has to
// open inside InitGameUI itself.
TEST(GameScreen, ReturningPlayerGetsThePiggyBankOrTheCheckInByItself) {
  struct Case {
    const char* name;
    float yesterdayPiggy;
    bool checkedToday, adFreeShown;
    bool piggyOpen, dailyOpen;
  } cases[] = {
      {"piggy coupons waiting", 12, false, true, true, false},
      {"check-in not done", 0, false, true, false, true},
      {"check-in done", 0, true, true, false, false},
      {"first packet not yet taken", 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld w;
    w.record->userYestodayPiggyNum = c.yesterdayPiggy;
    w.record->isTodayCheck = c.checkedToday;
    w.record->hasFristShowAdFree = c.adFreeShown;
    w.game->InitGameUI(true);
    EXPECT_EQ(w.Registered("piggyUI"), c.piggyOpen);
    EXPECT_EQ(w.Registered("dailyUI"), c.dailyOpen);
    if (c.piggyOpen) EXPECT_EQ(w.piggy->enterMode, "auto");
    if (c.dailyOpen) EXPECT_EQ(w.daily->enterMode, "auto");
  }
}

// Follows one win through everything it touches. The level number moves from 5 to 6 in the level
// list and the record during the win itself, while the board and its label stay at 5 until
// LevelStart builds the next one.
TEST(GameScreen, WinningLevelFiveReportsItAndOpensThePassLevelPacket) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.levels->curLevel = w.record->curLevel = 5;
  w.game->InitGameUI(true);
  w.PlayCurrentLevel();
  ASSERT_TRUE(w.maze->isFinishGame);
  EXPECT_EQ(w.levels->curLevel, 6);
  EXPECT_EQ(w.record->curLevel, 6);
  EXPECT_EQ(w.record->curLevel_Copy2, 6);
  EXPECT_EQ(w.record->todayPassLevels.back(), 5);
  ASSERT_TRUE(w.Registered("packetUI"));
  EXPECT_EQ(w.packet->type, RedenvelopeType::PassLevel);
  // The packet now covers the board, so swipes have to be shut off.
  EXPECT_FALSE(w.maze->isGamePause);
  // The attribution of the won level, then the completion with the next level's number.
  const auto names = w.EventNames();
  // Gives the position of the first event with that name. A name that was not sent gives
  // names.size(), which would still count as later than level_adjust, so the order check depends
  // on the link_complete count being checked as well.
  const auto first = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_EQ(w.EventCount("level_5_adjust"), 1u);
  EXPECT_EQ(w.EventCount("level_adjust"), 1u);
  EXPECT_LT(first("level_adjust"), first("link_complete"));
  const auto complete = w.Events("link_complete");
  ASSERT_EQ(complete.size(), 1u);
  EXPECT_EQ(Json::parse(complete[0])["level"], 6);
  EXPECT_GE(Json::parse(complete[0])["duration"].get<int>(), 0);
  // The tracking call carries the number of the level just won, 5, although curLevel is already 6
  // by now.
  ASSERT_EQ(w.JavaCalls("setTrackingEvent").size(), 1u);
  EXPECT_EQ(w.JavaCalls("setTrackingEvent")[0].args[0].AsString(), "event_5");
  EXPECT_EQ(w.Events("level"), std::vector<std::string>{"null"});
  // The level and the contents go to the server.
  ASSERT_TRUE(w.StepUntil([&] { return w.server->Requests("/user/content/update").size() >= 2; }));
  // Several updates are posted and their order is not part of the test, so all the bodies are
  // searched for the one with the level document.
  bool levelSaved = false;
  for (const std::string& body : w.server->Bodies("/user/content/update"))
    levelSaved = levelSaved || body.find("content3") != std::string::npos;
  EXPECT_TRUE(levelSaved);
  // The won board stays until the packet starts the next level.
  EXPECT_EQ(w.Label("levelText"), "关卡 5");
  w.ClosePacket();
  w.game->LevelStart();
  EXPECT_EQ(w.Label("levelText"), "关卡 6");
}

// Skipping goes the way of a win without a move being made: level 7 becomes 8 and the packet
// opens. The events still name level 7, the one left behind, and the skip is counted both for
// today and in total.
TEST(GameScreen, SkipCountsAsAWinAndIsCounted) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.levels->curLevel = w.record->curLevel = 7;
  w.game->InitGameUI(true);
  w.app.StepSeconds(1.9f, kDt);
  w.Tap("skipBtn");
  EXPECT_TRUE(w.maze->isFinishGame);
  EXPECT_EQ(w.levels->curLevel, 8);
  ASSERT_TRUE(w.Registered("packetUI"));
  EXPECT_EQ(w.packet->type, RedenvelopeType::PassLevel);
  EXPECT_EQ(w.EventCount("level_7_adjust"), 1u);
  EXPECT_EQ(w.EventCount("level_adjust"), 1u);
  EXPECT_EQ(w.Events("link_complete").size(), 1u);
  EXPECT_EQ(w.record->todaySkipLevelNum, 1);
  EXPECT_EQ(w.record->totalSkipLevelNum, 1);
  // The temporary data (document 2) goes with the total.
  ASSERT_TRUE(w.StepUntil([&] {
    // Runs after each frame until one of the posted bodies holds the document, because the save is
    // sent some time after the tap.
    for (const std::string& body : w.server->Bodies("/user/content/update"))
      if (body.find("content2") != std::string::npos) return true;
    return false;
  }));
}

// One swipe is made first so that the restart has a changed board to rebuild. The solution must be
// longer than one move, or that swipe would already win the level and open the packet instead.
TEST(GameScreen, RestartRebuildsTheSameLevelAndReportsLevelZero) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.levels->curLevel = w.record->curLevel = 4;
  w.game->InitGameUI(true);
  w.app.StepSeconds(1.9f, kDt);
  const auto moves = MazeSolver::Solve(w.maze->curData);
  ASSERT_TRUE(moves && moves->size() > 1);
  w.Swipe(moves->front());
  // Waits for the slide to end, so the restart is tapped on a board at rest.
  ASSERT_TRUE(w.app.StepUntil([&] { return !w.maze->isMove; }, 600, kDt));
  const float before = w.game->levelStartTime;
  // Starting the level may have made Java calls of its own. Clearing them leaves only those caused
  // by the tap, which is what makes the count of exactly one below meaningful.
  bridge::java::JavaEnv::Get().ClearCalls();
  w.Tap("restartBtn");
  EXPECT_EQ(w.levels->curLevel, 4);
  EXPECT_GT(w.game->levelStartTime, before);
  const auto props = w.JavaCalls("setThinkingDataUserProperty");
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].args[0].AsString(), R"({"level_start":0})");
  // A fresh board that still has to be painted out.
  EXPECT_GT(w.maze->floors.size(), 1u);
  EXPECT_FALSE(w.maze->isFinishGame);
}

// A round trip: isGamePause goes from true to false on the level select and back to true in the
// level, and levelSelectUI is registered only in between. Leaving also drops curMap, so the second
// entry has to build its board again.
TEST(GameScreen, HomeClearsTheBoardAndOpensTheLevelSelect) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.game->InitGameUI(true);
  w.app.StepSeconds(1.9f, kDt);
  ASSERT_TRUE(w.maze->isGamePause);
  w.Tap("homeBtn");
  EXPECT_TRUE(w.Shown("levelSelectUI"));
  EXPECT_FALSE(w.Shown("mainGameUi"));
  EXPECT_TRUE(w.Registered("levelSelectUI"));
  EXPECT_FALSE(w.maze->isGamePause);
  EXPECT_EQ(w.maze->curMap, nullptr);
  // Back in through the current level's cell.
  w.Tap("levelCell_1");
  EXPECT_TRUE(w.Shown("mainGameUi"));
  EXPECT_FALSE(w.Registered("levelSelectUI"));
  EXPECT_TRUE(w.maze->isGamePause);
}

// The same four panels can be reached from both screens, but only the in-level buttons for
// withdrawal, check-in and piggy bank report a click. Each row gets a new world, so a panel or
// event left by one button cannot satisfy the check for another.
TEST(GameScreen, ButtonsOpenTheirPanels) {
  struct Case {
    const char* button;
    const char* panel;
    const char* event;  // analytics event sent, or null
  } cases[] = {
      {"mainGameUi/withdrawBtn", "purseUI", "withdraw_click"},
      {"mainGameUi/taskBtn", "taskUI", nullptr},
      {"mainGameUi/dailyBtn", "dailyUI", "checkin_click"},
      {"mainGameUi/piggyBankBtn", "piggyUI", "piggy_click"},
      {"levelSelectUI/withdrawBtn", "purseUI", nullptr},
      {"levelSelectUI/taskBtn", "taskUI", nullptr},
      {"levelSelectUI/dailyBtn", "dailyUI", nullptr},
      {"levelSelectUI/piggyBankBtn", "piggyUI", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    LevelWorld w;
    // The path prefix of the button decides which screen must be up for it to be tapped, and
    // isNewUser is what brings that screen up.
    const bool inLevel = std::string(c.button).starts_with("mainGameUi");
    w.record->isNewUser = inLevel;
    w.record->hasFristShowAdFree = true;
    w.game->InitGameUI(true);
    // Without this the row for the level select's dailyBtn would pass with no tap at all, since
    // dailyUI could already be registered from opening by itself.
    if (!inLevel) {
      // The automatic check-in of a returning player goes, as a hidden panel does.
      w.daily->GetObject().SetActive(false);
      w.piggy->GetObject().SetActive(false);
    }
    w.app.StepSeconds(0.5f, kDt);
    // Taken right before the tap, so the growth checked below comes from the tap's own sound.
    const size_t clicks = w.app.Audio().History().size();
    w.Tap(c.button);
    EXPECT_TRUE(w.Registered(c.panel));
    EXPECT_GT(w.app.Audio().History().size(), clicks);
    if (c.event) EXPECT_EQ(w.Events(c.event).size(), 1u);
    // Every click event other than the row's own must be absent. The null test comes first because
    // a row without an event has no string to compare with; for such a row all three must be
    // empty.
    for (const char* e : {"withdraw_click", "checkin_click", "piggy_click"})
      if (!c.event || std::string(e) != c.event) EXPECT_TRUE(w.Events(e).empty()) << e;
  }
  // A panel opened by its button says "manual", where one that opened by itself says "auto".
  LevelWorld w;
  w.game->InitGameUI(true);
  w.select->piggyBankBtn->Click();
  EXPECT_EQ(w.piggy->enterMode, "manual");
}

// The delay passed to RefreshUserAmount counts only from the moment refreshing is allowed. Two
// seconds go by while it is barred and use up none of the one-second delay: after it is allowed,
// 0.9 s still shows the old amount and 1.1 s the new one. The amount is rounded to two decimals,
// so 2.345 reads 2.35, where cutting it off would give 2.34.
TEST(GameScreen, BalanceIsWrittenToBothScreensOnceRefreshingIsAllowed) {
  LevelWorld w;
  w.record->userAmount = 1.5f;
  w.game->InitGameUI(true);
  w.app.Step(kDt);
  EXPECT_EQ(w.Label("userAccountText"), "1.50<size=34>元</size>");
  EXPECT_EQ(w.Label("userAmount_Text"), "1.50<size=34>元</size>");
  w.game->canRefreshUserAmount = false;
  w.record->userAmount = 2.345f;
  w.game->RefreshUserAmount(1);
  w.app.StepSeconds(2, kDt);
  EXPECT_EQ(w.Label("userAccountText"), "1.50<size=34>元</size>");
  w.game->canRefreshUserAmount = true;
  w.app.StepSeconds(0.9f, kDt);
  EXPECT_EQ(w.Label("userAccountText"), "1.50<size=34>元</size>");
  w.app.StepSeconds(0.2f, kDt);
  EXPECT_EQ(w.Label("userAccountText"), "2.35<size=34>元</size>");
  EXPECT_EQ(w.Label("userAmount_Text"), "2.35<size=34>元</size>");
}

// InitGameUI has not run, so the refresh must leave both the stored text and the label alone. A
// label of 4.00 here would mean it wrote to a hidden screen.
TEST(GameScreen, BalanceRefreshIsSkippedWhileTheScreenIsHidden) {
  LevelWorld w;
  w.record->userAmount = 4;
  w.game->RefreshUserAmount(0);  // the screen is not up yet
  w.app.StepSeconds(0.5f, kDt);
  EXPECT_EQ(w.game->userAccountText, "");
  EXPECT_EQ(w.Label("userAccountText"), "0.00<size=34>元</size>");
}

// With false, the screen is shown and its buttons answer, but the panel is not registered, the
// level list is not loaded and no homepage event is sent. Those steps belong to the creating call
// alone, so code that needs levelDatas cannot count on this one.
TEST(GameScreen, SettingUpWithoutCreatingOnlyShowsTheScreen) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.game->InitGameUI(false);
  EXPECT_TRUE(w.Shown("gameUI"));
  EXPECT_EQ(w.main->endPos, std::vector<std::string>{"level_select"});
  EXPECT_FALSE(w.Registered("gameUI"));
  EXPECT_TRUE(w.maze->levelDatas.empty());
  EXPECT_TRUE(w.Events("reach_homepage").empty());
  // The buttons are wired all the same.
  w.Tap("mainGameUi/withdrawBtn");
  EXPECT_TRUE(w.Registered("purseUI"));
}

// Starts two seconds before midnight and crosses it. Each step is a hundredth over a second, which
// puts every check just past a change of the text, and the excess of three steps stays far below
// another second. After 00:00:01 the count wraps round to 23:59:59 and runs on without being
// started again.
TEST(GameScreen, PiggyCountdownRunsToMidnightAndStartsTheNextDay) {
  LevelWorld w;
  w.SetServerTime("2026-12-23 23:59:58");
  // The piggy bank has to count as open before the set-up, because it is the open panel that gets
  // the countdown text and the redraw at midnight.
  w.main->AddCurrentPanel("piggyUI");
  w.record->userYestodayPiggyNum = 0;
  w.record->userTodayPiggyNum = 30;
  w.game->InitGameUI(true);
  EXPECT_EQ(w.Label("piggyBankText"), "00:00:02");
  EXPECT_EQ(w.Label("piggyTime_Text"), "00:00:02");
  ASSERT_TRUE(w.piggy);
  EXPECT_EQ(w.piggy->countDownText, "00:00:02");
  w.app.StepSeconds(1.01f, kDt);
  EXPECT_EQ(w.Label("piggyBankText"), "00:00:01");
  // Has to be set before the step over midnight: the redraw reads it there, and canRecieve turns
  // true because yesterday's count is no longer zero.
  w.record->userYestodayPiggyNum = 30;  // the day changed: yesterday's coupons can be taken
  w.app.StepSeconds(1.01f, kDt);
  EXPECT_EQ(w.Label("piggyBankText"), "23:59:59");
  EXPECT_EQ(w.Label("piggyTime_Text"), "23:59:59");
  // The open piggy bank was redrawn for the new day.
  EXPECT_TRUE(w.piggy->canRecieve);
  w.app.StepSeconds(1.01f, kDt);
  EXPECT_EQ(w.Label("piggyBankText"), "23:59:58");
}

// Parts of a second are cut off, not rounded: 1.6 gives 00:00:01. A full day of 86400 s wraps to
// zero rather than showing 24 hours. The last row has all three parts: 45296 = 12 * 3600 + 34 * 60
// + 56.
TEST(GameScreen, CountdownTextKeepsHoursMinutesAndSecondsOfTheDay) {
  using std::chrono::duration;
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{2, "00:00:02"},       {1.6, "00:00:01"},   {3599, "00:59:59"},
               {86399.9, "23:59:59"}, {86400, "00:00:00"}, {45296, "12:34:56"}};
  for (const Case& c : cases)
    EXPECT_EQ(GameUI::FormatCountDown(duration<double>(c.seconds)), c.text) << c.seconds;
}

// Two notices are served, so the test sees one hand over to the next and then the end of the list.
// The answer is registered before the set-up, which is what sends the request.
TEST(GameScreen, NoticesCrossTheStripOneAfterAnother) {
  LevelWorld w;
  w.server->Answer("/account/withdraw/playList", 6000,
                   Json::array({{{"userName", "微**"}, {"cashAmount", 0.3}},
                                {{"userName", "小*"}, {"cashAmount", 5}}}));
  w.record->isNewUser = true;
  w.game->InitGameUI(true);
  ASSERT_TRUE(w.StepUntil([&] { return w.game->noticeShown; }));
  EXPECT_TRUE(w.Shown("noticeObj"));
  // Amounts appear here without padding, 0.3 and 5, unlike the balance with its fixed two
  // decimals.
  EXPECT_EQ(w.Label("noticeText1"),
            " <color=#ffde00>微**</color> 成功提现<color=#ffde00>0.3</color>元!");
  EXPECT_EQ(w.Label("notice_Text"), w.Label("noticeText1"));
  auto* text = w.Get<engine::ui::RectTransform>("noticeText1");
  auto* mask = w.Get<engine::ui::RectTransform>("mainGameUi/noticeMask");
  const float width = text->Size().x;
  EXPECT_GT(width, 300);
  // Starts just right of the visible strip and moves at a steady pace.
  const float x0 = text->anchoredPosition.x;
  // A notice travels from the strip's right edge until it is wholly past the left one, mask width
  // plus text width, in about four seconds. The tolerance is a 200th of that path, roughly 0.02 s
  // of movement, for the frame in which it started.
  EXPECT_NEAR(x0, mask->Size().x, (mask->Size().x + width) / 200);
  w.app.StepSeconds(2, kDt);
  // Half-way in time is half-way between x0 and -width. Starting at 600 with a text 400 wide, it
  // would stand at 100 after two seconds, give or take 25.
  EXPECT_NEAR(text->anchoredPosition.x, (x0 - width) / 2, (x0 + width) / 40);
  // The level select's strip runs the same text the same way.
  EXPECT_FLOAT_EQ(w.Get<engine::ui::RectTransform>("notice_Text")->anchoredPosition.x,
                  text->anchoredPosition.x);
  w.app.StepSeconds(2.05f, kDt);
  EXPECT_EQ(w.Label("noticeText1"),
            " <color=#ffde00>小*</color> 成功提现<color=#ffde00>5</color>元!");
  ASSERT_TRUE(w.net->withdrawPlayLists);
  // The second notice is on the strip and still in the list, so an entry is dropped after its run
  // and not when it starts.
  EXPECT_EQ(w.net->withdrawPlayLists->size(), 1u);
  // After the last one the strips hide and a new list is asked for a minute after the last ask.
  w.app.StepSeconds(4.05f, kDt);
  EXPECT_FALSE(w.Shown("noticeObj"));
  EXPECT_FALSE(w.game->noticeShown);
  EXPECT_TRUE(w.game->needRequest);
  w.app.StepSeconds(60 - w.app.Time() + w.game->preRequestPlayListTime - 0.2f, kDt);
  // The step above ends 0.2 s short of a minute after the last request, so nothing new may have
  // gone out. The 0.3 s that follow cross the limit, and needRequest falls as the request is made.
  EXPECT_EQ(w.server->Requests("/account/withdraw/playList").size(), 1u);
  w.app.StepSeconds(0.3f, kDt);
  EXPECT_FALSE(w.game->needRequest);
  ASSERT_TRUE(
      w.StepUntil([&] { return w.server->Requests("/account/withdraw/playList").size() == 2; }));
}

TEST(GameScreen, EmptyNoticeListHidesBothStrips) {
  LevelWorld w;
  w.server->Answer("/account/withdraw/playList", 6000, Json::array());
  w.game->InitGameUI(true);
  ASSERT_TRUE(w.StepUntil([&] { return w.game->needRequest; }));
  EXPECT_FALSE(w.Shown("notice_Obj"));
  EXPECT_FALSE(w.Shown("noticeObj"));
  // Kept in a local because the next request overwrites preRequestPlayListTime, and the interval
  // is measured between the two.
  const float asked = w.game->preRequestPlayListTime;
  w.app.StepSeconds(59.5f - (w.app.Time() - asked), kDt);
  EXPECT_TRUE(w.game->needRequest);
  EXPECT_EQ(w.server->Requests("/account/withdraw/playList").size(), 1u);
  // The next request goes out once 60 s have passed (its empty answer asks again later).
  ASSERT_TRUE(
      w.StepUntil([&] { return w.server->Requests("/account/withdraw/playList").size() == 2; }));
  // The minute runs from request to request, not from the answer. The upper bound leaves a tenth
  // of a second for the frame in which the limit is noticed.
  EXPECT_GE(w.game->preRequestPlayListTime - asked, 60.f);
  EXPECT_LT(w.game->preRequestPlayListTime - asked, 60.1f);
}

// The set-up meets the conditions of the real-name question and switches the update check on, so
// the test shows the restriction coming before both and keeping them from running.
TEST(GameScreen, RestrictedAccountSeesOnlyItsTipAndConfirmingAsksToQuit) {
  LevelWorld w;
  QuitGame::Install(w.app);
  w.record->isBlackListUser = true;
  w.record->userBirthday = "";  // would otherwise ask for the real name
  UserData::inst->app_release_no = w.config->ad_version;
  w.config->apkautoupdate = 1;
  w.game->InitGameUI(true);
  EXPECT_TRUE(w.tips->visible);
  EXPECT_EQ(w.tips->contentText, "由于异常操作，该账户已被限制");
  EXPECT_FALSE(w.Registered("AuditVerificationUI"));
  EXPECT_FALSE(w.Registered("updateUI"));
  EXPECT_TRUE(w.JavaCalls("checkStore").empty());
  w.app.Step(kDt);
  w.tips->OnClickComfirm();
  w.app.Step(kDt);
  // The quit request goes through the guard: a first request only warns.
  EXPECT_FALSE(w.app.QuitRequested());
  EXPECT_EQ(UITextHint::inst->centerTxt, "再按一次退出");
}

// Ages up to and including 18 count as minors, and 19 is free at any hour. Minors get in on
// Friday, Saturday and Sunday from 20:00:00 to 20:59:59. The rows sit on the edges: 19:59:59 is
// too early, 20:59:59 still fits, 21:00:00 is too late, and the birthdays fall on the day itself
// or one day off.
TEST(GameScreen, ReviewBuildLetsMinorsInOnlyOnWeekendEveningsAt8) {
  struct Case {
    const char* birthday;
    const char* now;  // server time; 2026-12-25 is a Friday
    bool exitShown;
  } cases[] = {
      {"2009-06-01", "2026-12-24 20:30:00", true},   // 17, Thursday evening
      {"2009-06-01", "2026-12-25 20:30:00", false},  // 17, Friday at 20:xx
      {"2009-06-01", "2026-12-27 20:59:59", false},  // 17, Sunday
      {"2009-06-01", "2026-12-26 21:00:00", true},   // 17, Saturday after 21:00
      {"2008-12-25", "2026-12-25 19:59:59", true},   // 18 today: still a minor
      {"2008-12-25", "2026-12-26 20:10:00", false},  // 18, Saturday at 20:xx
      {"2008-12-26", "2026-12-25 10:00:00", true},   // 17 until tomorrow
      {"2007-12-25", "2026-12-24 10:00:00", true},   // 18, a day before 19
      {"2007-12-24", "2026-12-24 10:00:00", false},  // 19 today
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.birthday) + " at " + c.now);
    LevelWorld w;
    w.SetServerTime(c.now);
    w.record->userBirthday = c.birthday;
    // The gate applies only when the build's release number equals ad_version, so the two are made
    // to match; the value 7 itself does not matter.
    UserData::inst->app_release_no = 7;
    w.config->ad_version = 7;
    w.game->InitGameUI(true);
    EXPECT_EQ(w.Registered("AuditVerificationUI"), c.exitShown);
    // The real-name question uses the same panel, so being registered is not enough: the view
    // tells which of the two was shown.
    EXPECT_EQ(w.audit->shownView,
              c.exitShown ? AuditVerification::View::ExitGame : AuditVerification::View::None);
  }
}

// Both conditions are needed: equal release numbers and an empty birthday. The second row breaks
// the first condition and the third row the other, and neither may ask.
TEST(GameScreen, RealNameIsAskedOnlyInTheReviewBuildWithoutABirthday) {
  struct Case {
    int32_t release, adVersion;
    const char* birthday;
    bool asked;
  } cases[] = {{7, 7, "", true}, {8, 7, "", false}, {7, 7, "1990-01-01", false}};
  for (const Case& c : cases) {
    LevelWorld w;
    UserData::inst->app_release_no = c.release;
    w.config->ad_version = c.adVersion;
    w.record->userBirthday = c.birthday;
    w.game->InitGameUI(true);
    EXPECT_EQ(w.audit->shownView == AuditVerification::View::RealName, c.asked)
        << c.release << " " << c.birthday;
  }
}

// A newer version and a store list are present in both rounds, so the switch alone decides whether
// the panel opens.
TEST(GameScreen, UpdateCheckRunsWhenTheConfigurationAsks) {
  for (int32_t autoUpdate : {1, 0}) {
    LevelWorld w;
    w.config->apkautoupdate = autoUpdate;
    w.config->upgradeShop = "com.huawei.appmarket,com.xiaomi.market";
    w.config->apkver = "1.0.5";  // newer than the build's 1.0.4
    w.game->InitGameUI(true);
    EXPECT_EQ(w.Registered("updateUI"), autoUpdate == 1);
  }
}

TEST(GameScreen, LevelPastTheListShowsTheTipAndBuildsNothing) {
  LevelWorld w;
  w.record->isNewUser = true;
  // Loaded early only to learn how long the list is. Levels are numbered from 1, so the size plus
  // one is the first number without an entry.
  w.maze->InitLevels();
  w.levels->curLevel = w.record->curLevel = static_cast<int32_t>(w.maze->levelDatas.size()) + 1;
  w.game->InitGameUI(true);
  EXPECT_EQ(w.tips->contentText, "开发中,敬请期待!");
  // The game counts as finished, with no link_start sent, because no board was ever started.
  EXPECT_TRUE(w.maze->isFinishGame);
  EXPECT_TRUE(w.Events("link_start").empty());
}

}  // namespace

// A won board gets its moment: confetti over the middle of the screen, above the packet that
// opens in the same frame, taking no touches, gone after a little over a second. A skipped level
// was not won on the board and gets none.
TEST(GameScreen, AWonLevelBurstsConfettiAboveThePacketWithoutHoldingItUp) {
  LevelWorld w;
  w.record->isNewUser = true;
  w.game->InitGameUI(true);
  w.PlayCurrentLevel();
  ASSERT_TRUE(w.Registered("packetUI"));
  engine::Object* burst = w.Element("winBurst");
  ASSERT_TRUE(burst);
  const engine::Object* root = burst->Parent();
  ASSERT_TRUE(root);
  // Being the root's last child is what puts the burst above the packet, which opened in the same
  // frame.
  EXPECT_EQ(root->Child(root->ChildCount() - 1), burst);
  EXPECT_EQ(burst->ChildCount(), static_cast<size_t>(WinBurst::kPieces));
  // Each piece has to let touches through, since a single one that caught them could block the
  // packet's buttons underneath.
  for (size_t i = 0; i < burst->ChildCount(); ++i)
    EXPECT_FALSE(burst->Child(i)->GetComponent<engine::ui::Image>()->raycastTarget);
  w.app.StepSeconds(WinBurst::kSeconds + 0.1f);
  EXPECT_FALSE(w.Element("winBurst"));

  w.ClosePacket();
  w.game->LevelStart();
  // The skip opens the same packet as the win did, so the missing burst shows that confetti hangs
  // on winning the board and not on the packet. The first burst was seen to be gone above, so it
  // cannot be mistaken for a new one.
  w.Tap("skipBtn");
  ASSERT_TRUE(w.Registered("packetUI"));
  EXPECT_FALSE(w.Element("winBurst"));
}
