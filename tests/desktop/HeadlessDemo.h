// A run of the headless demo against the game's embedded services, for the demo tests: its exit
// code and what it printed, with a look at the demo and the game it played before the run is torn
// down.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "desktop/AutoPlayer.h"
#include "desktop/DesktopRunner.h"

namespace demo_test {

struct HeadlessDemo {
  int code = -1;
  std::string out;
};

// The options of a headless demo of that many levels on a data folder, with the tests' seed.
inline desktop::DesktopOptions DemoOptions(const std::string& dataDir, int levels) {
  desktop::DesktopOptions o;
  o.headless = true;
  o.dataDir = dataDir;
  o.autoplay = levels;
  o.seed = 7;
  return o;
}

// Runs the demo, capturing what it prints; `read` is handed the demo, when there was one, while
// its game is still there.
inline HeadlessDemo RunDemo(const desktop::DesktopOptions& options,
                            const std::function<void(const desktop::AutoPlayer&)>& read = {}) {
  desktop::DesktopRunner runner(options);
  testing::internal::CaptureStdout();
  HeadlessDemo run;
  run.code = runner.Run();
  run.out = testing::internal::GetCapturedStdout();
  if (const desktop::AutoPlayer* demo = runner.Autoplay(); demo && read) read(*demo);
  return run;
}

}  // namespace demo_test
