/*
 * Starts the services binary as a child process, reads the address it listens on from its output,
 * and ends it again on request or on destruction. The constructor does not throw: when the start
 * fails or no address arrives in time, the base address stays empty. A pid of -1 means that no
 * child is left to signal or wait for.
 */
#include "ServiceProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace servicestest {
namespace {

constexpr auto kStartBound = std::chrono::seconds(30);

}  // namespace

ServiceProcess::ServiceProcess(const std::vector<std::string>& options) {
  // Port 0 lets the system choose a free port, which is why the address has to be read back.
  std::vector<std::string> args = {RP_SERVICES_BINARY, "--port", "0"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers lead into args, which must not change until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(out[0]);
    return;
  }
  // The first line is "listening on http://127.0.0.1:PORT".
  std::string line;
  const auto end = std::chrono::steady_clock::now() + kStartBound;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    // The output ended before a full line, as when the child exits early.
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  static const std::string kListening = "listening on ";
  const std::size_t at = line.find(kListening);
  const std::size_t stop = line.find('\n');
  if (at != std::string::npos && stop != std::string::npos) {
    baseUrl_ = line.substr(at + kListening.size(), stop - at - kListening.size());
  }
}

ServiceProcess::~ServiceProcess() {
  Kill();
}

// Tries again when a signal interrupts the wait, and returns the raw status, to be read with
// WIFEXITED and its relatives.
int ServiceProcess::Wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

void ServiceProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

// Asks the child to end and waits without a time limit; -1 means none was running.
int ServiceProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  return Wait();
}

}  // namespace servicestest
