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
  int frames = 0;  // 0 = run until quit (windowed) or the headless default
  std::string screenshot;
  int autoplay = 0;
  std::optional<uint64_t> seed;
  // Window size in screen units; headless runs draw at twice this unless a size was given.
  int width = 540, height = 960;
  bool sizeGiven = false;

  static constexpr int kHeadlessDefaultFrames = 600;

  // Reads the options; on --help or a bad option prints what CLI11 says and returns the exit code.
  static std::optional<DesktopOptions> Parse(int argc, char** argv, int& exitCode);
  // $XDG_DATA_HOME/rollpaint, else ~/.local/share/rollpaint, else ./rollpaint-data.
  static std::string DefaultDataDir();
};

}  // namespace desktop
