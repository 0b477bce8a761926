#include "desktop/QuitSignals.h"

namespace desktop {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void OnQuitSignal(int signal) {
  received = signal;
  // The next one is not caught: a game stuck in its save can still be stopped.
  std::signal(signal, SIG_DFL);
}

}  // namespace

QuitSignals::QuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, &oldTerm_);
  sigaction(SIGINT, &action, &oldInt_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGTERM, &oldTerm_, nullptr);
  sigaction(SIGINT, &oldInt_, nullptr);
}

int QuitSignals::Received() {
  return received;
}

void QuitSignals::Clear() {
  received = 0;
}

const char* QuitSignals::NameOf(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    default:
      return "a signal";
  }
}

}  // namespace desktop
