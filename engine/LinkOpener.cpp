/*
 * Checks that a text is an http(s) address, then passes it to the handler set through SetHandler
 * or, with none set, to xdg-open in a child process. The handler and the list of started children
 * live in function statics, so they are shared by the whole process.
 */
#include "engine/LinkOpener.h"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace engine {

namespace {

LinkOpener::Handler& CurrentHandler() {
  static LinkOpener::Handler handler;
  return handler;
}

// Openers started before, reaped once they have finished.
std::vector<pid_t>& Started() {
  static std::vector<pid_t> pids;
  return pids;
}

bool SpawnSystemOpener(const std::string& url) {
  auto& pids = Started();
  // WNOHANG makes waitpid return 0 for a child still running, which stays listed. The pid of a
  // finished child, or -1 on an error, drops the entry.
  std::erase_if(pids, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  // The address is one argument of the opener, never read by a shell.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    spdlog::warn("no opener for web addresses on this system");
    return false;
  }
  pids.push_back(pid);
  return true;
}

}  // namespace

bool LinkOpener::IsWebAddress(const std::string& url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!scheme) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return url.find("://") + 3 < url.size();
}

bool LinkOpener::Open(const std::string& url) {
  if (!IsWebAddress(url)) {
    spdlog::warn("not a web address, left unopened");
    return false;
  }
  if (Handler& h = CurrentHandler()) return h(url);
  return SpawnSystemOpener(url);
}

LinkOpener::Handler LinkOpener::SetHandler(Handler handler) {
  Handler old = std::move(CurrentHandler());
  CurrentHandler() = std::move(handler);
  return old;
}

}  // namespace engine
