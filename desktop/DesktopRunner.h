// Runs one App on the desktop: in a window with a real clock, or headless on a fixed step,
// and writes the offscreen screenshot of the last frame when asked.
#pragma once

#include <memory>
#include <string>

#include "desktop/DesktopOptions.h"

namespace engine {
class App;
}

namespace desktop {

class MazePlayScene;

class DesktopRunner {
 public:
  explicit DesktopRunner(DesktopOptions options);
  ~DesktopRunner();

  // Runs until quit or the frame limit; returns the process exit code.
  int Run();

 private:
  bool MakeApp(int screenWidth, int screenHeight);
  int RunHeadless();
  int RunWindowed();
  // Renders the App's current frame offscreen and writes the PNG; false on failure.
  bool WriteScreenshot(int width, int height);
  void PrintSummary(const char* mode) const;

  DesktopOptions options_;
  std::unique_ptr<engine::App> app_;
  MazePlayScene* scene_ = nullptr;
  std::string screenshotNote_;
};

}  // namespace desktop
