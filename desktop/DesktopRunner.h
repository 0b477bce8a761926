// Runs one App on the desktop: in a window with a real clock, or headless on a fixed step,
// against the configured servers or the stand-in services started in-process, and writes the
// offscreen screenshot of the last frame when asked.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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

  // Called after every headless frame, with the run's App (tests: to act at a point of the run).
  std::function<void(engine::App&)> afterFrame;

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
  // Neither the game nor a signal asked to quit.
  bool KeepRunning() const;
  // The end of the frame loop after that many frames: the save, and why the run ended when it
  // was not the game's own quit.
  void Stop(int64_t frames);
  // 128 + the signal's number after a SIGTERM or SIGINT; 1 when a demo failed or stopped before
  // it was done; else code.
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
