// The autoplay demo: plays the game the way a player would, by tapping the interface's elements
// by name and swiping the board through the touch input. It signs in through the login screen
// when asked, then plays the given number of levels, printing each stage it reaches.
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
}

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
  // The level list ended before the demo had played its levels.
  bool listEnded = false;
  // The login screen was shown (a new or signed-out player), and the game screen was reached.
  bool sawLoginScreen = false;
  bool reachedGameScreen = false;
  // Scene objects besides the boards when the last level was won.
  size_t sceneObjects = 0;
  // The player's coupons at the end, as the services' account reply gave them.
  long long finalCoins = -1;
  // Whether each stage is printed (a benchmark that drives the demo keeps quiet).
  bool printStages = true;
  // Game seconds a stage may take before the demo gives up.
  static constexpr float kStageTimeout = 60;

  void Start() override;

 private:
  engine::Routine Play();
  engine::Routine SignIn();
  engine::Routine PlayLevel();
  // Opens the red packet on screen (watching its video when it has one) and accepts it.
  engine::Routine TakePacket();
  // In a window: waits until no full-screen ad covers the game, closing each one whose countdown
  // has run out.
  engine::Routine ClearAds();
  bool FullScreenAdShown() const;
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
