// SIGTERM and SIGINT while the game runs: the first one is noted for the frame loop, which saves
// as on losing the focus and quits (the in-game quit guard is for the back button and Escape);
// a second one ends the process at once. The previous handlers come back when it goes.
#pragma once

#include <csignal>

namespace desktop {

class QuitSignals {
 public:
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // The signal that arrived (SIGTERM or SIGINT), or 0.
  static int Received();
  // The name of a signal for messages ("SIGTERM").
  static const char* NameOf(int signal);
  // Forgets a signal that arrived (a new run in the same process).
  static void Clear();

 private:
  struct sigaction oldTerm_ {};
  struct sigaction oldInt_ {};
};

}  // namespace desktop
