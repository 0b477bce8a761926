// The common popups on the shipped interface layout, in a fresh App on a pinned device clock: the
// main interface object, the tip popup, the toast, the network-error dialog and the loading
// screen, with the quit guard installed; taps go through the real touch input.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "game/app/LoadingUI.h"
#include "game/app/QuitGame.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/UINetErr.h"
#include "game/app/UITextHint.h"
#include "support/World.h"

namespace app_test {

struct PopupWorld : testing_support::World {
  UINetErr* netErr = nullptr;
  LoadingUI* loading = nullptr;

  explicit PopupWorld(int w = 1080, int h = 1920, bool withMain = true)
      : World(Options(w, h, withMain)) {
    if (!ui) return;
    netErr = Attach<UINetErr>("uiNetErr");
    loading = Attach<LoadingUI>("uiLoading");
  }

 private:
  static testing_support::WorldOptions Options(int w, int h, bool withMain) {
    auto options =
        testing_support::WorldOptions()
            .Screen(w, h)
            .Seed(3)
            .PinClock(std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50)))
            .ShippedLayout()
            .Popups()
            .QuitGuard();
    if (withMain) options.Main();
    return options;
  }
};

}  // namespace app_test
