// The command line of the rollpaint executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

struct DesktopOptions {
  bool headless = false;
  std::string dataDir;  // persistent data folder
  std::string serverUrl, cdnUrl, antiAddictionUrl;
  std::string settingsFile;
  // The embedded services' own settings; empty = the packaged data/services/settings.json.
  std::string servicesSettingsFile;
  // The channel the package is built for (the setting channelName); "review" is the review
  // build, whose configuration closes the real-name gate.
  std::string channel;
  int frames = 0;  // 0 = run until quit (windowed) or the headless default
  std::string screenshot;
  // Levels the demo plays (it signs in first); unset: no demo, the player plays.
  std::optional<int> autoplay;
  // Demo: open the wallet's withdrawal records at the end and print their rows.
  bool showRecords = false;
  // The embedded services' operator console: its loopback port (0 = a free one); off when < 0.
  int consolePort = -1;
  std::optional<uint64_t> seed;
  // A testing aid: the embedded services' clock runs this many seconds ahead (86400: the next
  // server day, whose piggy bank holds what today held back).
  long long serverClockOffset = 0;
  // Window size in screen units; headless runs draw at twice this unless a size was given.
  int width = 540, height = 960;
  bool sizeGiven = false;

  static constexpr int kHeadlessDefaultFrames = 600;
  // A headless demo runs until it is done, but never longer than its cap: two minutes of game
  // time to sign in and two for every level (one takes about twenty seconds with its packet).
  static constexpr int64_t kAutoplayStartFrames = 60 * 60 * 2;
  static constexpr int64_t kAutoplayFramesPerLevel = 60 * 60 * 2;
  static constexpr int64_t AutoplayFrameCap(int levels) {
    return kAutoplayStartFrames + kAutoplayFramesPerLevel * (levels > 0 ? levels : 0);
  }

  // Reads the options; on --help or a bad option prints what CLI11 says and returns the exit code.
  static std::optional<DesktopOptions> Parse(int argc, char** argv, int& exitCode);
  // $XDG_DATA_HOME/rollpaint, else ~/.local/share/rollpaint, else ./rollpaint-data.
  static std::string DefaultDataDir();
};

}  // namespace desktop
