// rollpaint: the desktop game. A window when a display is there, --headless without one.
#include "desktop/DesktopOptions.h"
#include "desktop/DesktopRunner.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  auto options = desktop::DesktopOptions::Parse(argc, argv, exitCode);
  if (!options) return exitCode;
  desktop::DesktopRunner runner(std::move(*options));
  return runner.Run();
}
