/*
 * Decides whether the app may quit from two static values, a permission flag and the time of the
 * last refusal.
 */
#include "game/app/QuitGame.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "game/app/UIMain.h"
#include "game/app/UITextHint.h"

bool QuitGame::allowQuit = false;
std::chrono::system_clock::time_point QuitGame::quitTime =
    std::chrono::system_clock::time_point::min();

void QuitGame::Install(engine::App& app) {
  allowQuit = false;
  quitTime = std::chrono::system_clock::time_point::min();
  app.SetQuitGuard([] { return WantsToQuitGame(); });
}

bool QuitGame::WantsToQuitGame() {
  engine::App* app = engine::App::Current();
  if (allowQuit || !UIMain::inst || !app) return true;
  const auto now = app->Now();
  // After a refusal at 10.0 s, a request at 11.5 s goes on to the exit, while one at 12.0 s is
  // refused and starts a new window.
  if (now >= quitTime + std::chrono::seconds(2)) {
    quitTime = now;
    UITextHint::ShowHint("再按一次退出");
    return false;
  }
  ExitGameConfirm("");
  return true;
}

void QuitGame::ExitGameConfirm(const std::string&) {
  spdlog::info("ExitConfirm.");
  // Must be set before Quit, whose request asks the guard again and has to be let through.
  allowQuit = true;
  if (engine::App* app = engine::App::Current()) app->Quit();
}
