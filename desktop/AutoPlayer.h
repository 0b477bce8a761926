// The autoplay demo: plays the game the way a player would, by tapping the interface's elements
// by name and swiping the board through the touch input. It watches the splash, signs in
// through the login screen when asked, passes the review build's real-name form with an adult
// test identity, then plays the given number of levels, printing each stage it reaches.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "game/maze/Dir.h"

namespace engine {
class Object;
namespace ui {
class InputField;
}
}  // namespace engine

namespace desktop {

class AdOverlay;

class AutoPlayer : public engine::Component {
 public:
  static AutoPlayer& Install(engine::App& app, int levels);

  int levels = 0;
  // The window's ad overlay, whose videos the demo closes when their countdown has run out;
  // null headless, where the stand-in ends its videos by script.
  AdOverlay* adOverlay = nullptr;
  // Levels won so far, and whether a stage was not reached in time.
  int levelsWon = 0;
  bool failed = false;
  // Every stage was reached: the demo ended by itself.
  bool finished = false;
  // The last stage printed (or that would have been printed).
  std::string lastStage;
  // The level list ended before the demo had played its levels.
  bool listEnded = false;
  // The login screen was shown (a new or signed-out player), and the game screen was reached.
  bool sawLoginScreen = false;
  bool reachedGameScreen = false;
  // Scene objects besides the boards when the last level was won (counted while the stages
  // are printed).
  size_t sceneObjects = 0;
  // The player's coupons at the end, as the services' account reply gave them.
  long long finalCoins = -1;
  // The yuan of the tier withdrawn after the last level (0: none), and the coupons before it.
  float withdrawnYuan = 0;
  long long coinsBeforeWithdrawal = -1;
  // The splash scene ran before the login screen; the game time its phase took.
  bool sawSplash = false;
  float splashSeconds = 0;
  // The day's rewards: checked in (today's check-in recorded through its packet), daily tasks and
  // achievement steps claimed through their packets, the coupons the piggy bank gave at the start
  // (-1: none taken) and what today's packets held back for tomorrow's (-1: not read).
  bool checkedIn = false;
  int tasksClaimed = 0;
  int achievementsClaimed = 0;
  long long piggyTaken = -1;
  long long heldBackToday = -1;
  // The review build asked for the real name and the test identity was accepted.
  bool passedRealName = false;
  // The adult test identity the demo types into the real-name form: a valid number (born
  // 1990-03-07) that the stand-in anti-addiction service accepts. Never printed.
  static constexpr const char* kTestName = "张伟";
  static constexpr const char* kTestCardNo = "110105199003071239";
  // At the end, the wallet's withdrawal records are opened, each row printed and the panel left
  // on show (for the last frame's screenshot).
  bool showRecords = false;
  // The rows the records panel showed ("状态:..." texts), when it was opened.
  std::vector<std::string> recordStates;
  // Whether each stage is printed (a benchmark that drives the demo keeps quiet).
  bool printStages = true;
  // Game seconds a stage may take before the demo gives up.
  static constexpr float kStageTimeout = 60;

  void Start() override;

 private:
  // Fails the demo as soon as the game shows a network failure, printing its text.
  engine::Routine WatchNetworkMessages();
  engine::Routine Play();
  // The splash step: watches the splash scene until its phase is over, it has handed off to
  // the main scene and its ad has gone, printing each of these.
  engine::Routine WatchSplash();
  engine::Routine SignIn();
  // The real-name step of the review build: types the test identity into the form and submits.
  engine::Routine FillInRealName();
  engine::Routine Type(engine::ui::InputField* field, std::string text);
  engine::Routine PlayLevel();
  // Opens the red packet on screen (watching its video when it has one) and accepts it.
  engine::Routine TakePacket();
  // The withdrawal after the last level: when the balance reaches the smallest tier, opens the
  // wallet from the game screen, taps the tier, drags the captcha's slider until the piece
  // covers the hole and prints what was withdrawn; otherwise says why not.
  engine::Routine WithdrawSmallestTier();
  // Opens the wallet from the screen on show and waits for its tiers and counts.
  engine::Routine OpenWallet();
  // Opens the wallet and its withdrawal records and prints every row shown.
  engine::Routine ShowWithdrawalRecords();
  // The day's rewards at the game screen's start: the piggy bank that opened by itself with what
  // yesterday's packets held back is taken and closed; the check-in that may follow it (or open
  // by itself) is done through its packet.
  engine::Routine StartOfDayRewards();
  // The day's rewards after the levels: the check-in when it is not done today, then every daily
  // task and achievement step that can be claimed, each through its red packet, printing each.
  engine::Routine DayRewards();
  // In the open check-in panel: checks in through the Daily packet and closes the panel.
  engine::Routine CheckIn();
  // In the open task panel: claims the rows of one tab that can be claimed, one by one.
  engine::Routine ClaimTab(bool achievements);
  // Drags the captcha's handle through the touch input until the piece sits on the hole.
  engine::Routine SolveCaptcha();
  // Waits until no request has been out for half a second of frames.
  engine::Routine WaitForReplies();
  // In a window: waits until no full-screen ad covers the game, closing each one whose countdown
  // has run out.
  engine::Routine ClearAds();
  bool FullScreenAdShown() const;
  // The hint toast's text while it shows ("" otherwise), and whether a rewarded video plays.
  static std::string HintShown();
  static bool RewardVideoPlaying();
  void CloseFinishedAds();
  engine::Routine CloseAd(engine::Object* closeButton);
  engine::Routine Tap(engine::Object* element);
  engine::Routine Swipe(Dir dir);
  // Makes the swipes of a level ready before it is played, never inside a frame's work: the
  // list's shipped solution when it wins the level, else the solver's on a worker thread.
  void PrepareSolution(int level);
  bool SolutionReady() const;
  // Waits until pred holds; after kStageTimeout the demo fails (failed set, the run ends).
  engine::Routine WaitFor(std::function<bool()> pred, std::string stage);
  void Stage(const std::string& text);
  void Fail(const std::string& why);

  int settledFrames_ = 0;
  bool closing_ = false;
  int preparedLevel_ = 0;
  std::shared_future<std::optional<std::vector<Dir>>> solution_;
};

}  // namespace desktop
