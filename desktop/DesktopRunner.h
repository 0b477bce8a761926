// Runs one App on the desktop: in a window with a real clock, or headless on a fixed step,
// against the configured servers or the stand-in services started in-process, and writes the
// offscreen screenshot of the last frame when asked.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "desktop/DesktopOptions.h"

namespace engine {
class App;
}
namespace services {
class ServicesServer;
}

namespace desktop {

class AdOverlay;
class AutoPlayer;

class DesktopRunner {
 public:
  explicit DesktopRunner(DesktopOptions options);
  ~DesktopRunner();

  // Runs until quit or the frame limit; returns the process exit code.
  int Run();

  // The autoplay demo of the run, when one was asked for.
  const AutoPlayer* Autoplay() const { return autoplay_; }

 private:
  bool MakeApp(int screenWidth, int screenHeight, bool windowed);
  // With no game server configured, the stand-in services run in-process on a free loopback
  // port with their data in the data folder.
  bool StartEmbeddedServices();
  int RunHeadless();
  int RunWindowed();
  // Renders the App's current frame offscreen and writes the PNG; false on failure.
  bool WriteScreenshot(int width, int height);
  void PrintSummary(const char* mode) const;
  // The game saves as on losing its focus, and the files are flushed to disk.
  void LoseFocus();
  int ExitCode(int code) const;

  DesktopOptions options_;
  std::unique_ptr<services::ServicesServer> services_;
  std::unique_ptr<engine::App> app_;
  AutoPlayer* autoplay_ = nullptr;
  AdOverlay* adOverlay_ = nullptr;
  std::string screenshotNote_;
  // The longest frame's own work (the App's step), for the summary.
  std::chrono::nanoseconds longestFrame_{0};
};

}  // namespace desktop
