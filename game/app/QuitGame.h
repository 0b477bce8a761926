// The quit guard: every request to quit the app asks it first; a single request shows
// "再按一次退出" and is refused, a second one within 2 s quits.
#pragma once

#include <chrono>
#include <string>

namespace engine {
class App;
}

class QuitGame {
 public:
  static bool allowQuit;
  // Device time of the last refused request.
  static std::chrono::system_clock::time_point quitTime;

  // Installs the guard on the App's quit requests (and starts from a fresh state).
  static void Install(engine::App& app);
  // Whether a quit may go ahead now.
  static bool WantsToQuitGame();
  // Allows the quit and requests it again.
  static void ExitGameConfirm(const std::string& param);
};
