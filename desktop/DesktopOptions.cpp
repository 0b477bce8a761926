/*
 * Turns the command line into a DesktopOptions value and finds the default data folder from the
 * environment. Parse binds every option to a field of a local object, so whatever is not given
 * keeps the default from the struct. An empty result means the program should end with exitCode,
 * which covers the help text as well as errors.
 */
#include "desktop/DesktopOptions.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

namespace desktop {

std::string DesktopOptions::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A variable that is set but empty counts as unset. The last fallback is relative to the working
  // directory.
  if (xdg && *xdg) return std::string(xdg) + "/rollpaint";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/rollpaint";
  return "rollpaint-data";
}

std::optional<DesktopOptions> DesktopOptions::Parse(int argc, char** argv, int& exitCode) {
  DesktopOptions o;
  CLI::App cli{"rollpaint: roll the ball, paint the maze"};
  cli.add_flag("--headless", o.headless, "Run without a window (no display needed)");
  // default_str only sets what the help shows; the field stays empty and is filled after parsing.
  cli.add_option("--data-dir", o.dataDir, "Persistent data folder")->default_str(DefaultDataDir());
  cli.add_option("--server-url", o.serverUrl, "Game server address (overrides the settings)");
  cli.add_option("--cdn-url", o.cdnUrl, "CDN address of the configuration documents");
  cli.add_option("--anti-addiction-url", o.antiAddictionUrl, "Anti-addiction service address");
  cli.add_option("--settings", o.settingsFile, "Build settings file (default data/settings.json)")
      ->check(CLI::ExistingFile);
  cli.add_option("--services-settings", o.servicesSettingsFile,
                 "Settings of the embedded stand-in services (default data/services/settings.json)")
      ->check(CLI::ExistingFile);
  cli.add_option("--channel", o.channel,
                 "Channel of the package (overrides channelName; \"review\": the review build)");
  cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", o.screenshot, "Render the last frame offscreen to this PNG");
  // The field is optional, so "--autoplay 0" still starts the demo, unlike leaving the option out.
  cli.add_option("--autoplay", o.autoplay, "Demo: sign in and play N levels by itself")
      ->check(CLI::NonNegativeNumber);
  cli.add_flag("--show-records", o.showRecords,
               "Demo: open the wallet's withdrawal records at the end and print their rows");
  cli.add_option("--console-port", o.consolePort,
                 "Serve the embedded services' operator console on this loopback port (0: a free "
                 "one); off unless given");
  cli.add_option("--seed", o.seed, "Seed of the random source");
  cli.add_option("--server-clock-offset", o.serverClockOffset,
                 "Testing aid: run the embedded services' clock SECONDS ahead (negative: "
                 "behind); 86400 is the next server day");
  auto* width = cli.add_option("--width", o.width, "Window width in screen units")
                    ->check(CLI::Range(90, 8192));
  auto* height = cli.add_option("--height", o.height, "Window height in screen units")
                     ->check(CLI::Range(160, 8192));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help arrives here as an exception too: exit prints the text and returns 0 for it, and a
    // nonzero code for a bad option.
    exitCode = cli.exit(e);
    return std::nullopt;
  }
  // Counts what was typed, not whether the value differs: "--width 540" makes a headless run draw
  // 540x960 instead of the doubled 1080x1920.
  o.sizeGiven = width->count() > 0 || height->count() > 0;
  // Also catches a data folder given as an empty string.
  if (o.dataDir.empty()) o.dataDir = DefaultDataDir();
  exitCode = 0;
  return o;
}

}  // namespace desktop
