/*
 * Answers from the state fixed for the App if there is one, otherwise from the system's list of
 * network interfaces. No traffic is sent: an interface that is up, running, not loopback and has
 * an IPv4 or IPv6 address counts as reachable.
 */
#include "engine/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/App.h"

namespace engine {

namespace {
struct FixedReachability {
  std::optional<Reachability::State> state;
};
}  // namespace

Reachability::State Reachability::Of(App& app) {
  if (auto fixed = app.Extension<FixedReachability>().state) return *fixed;
  return OfSystem();
}

void Reachability::Override(App& app, std::optional<State> state) {
  app.Extension<FixedReachability>().state = state;
}

Reachability::State Reachability::OfSystem() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return State::NotReachable;
  bool up = false;
  for (const ifaddrs* i = list; i && !up; i = i->ifa_next) {
    // getifaddrs may list an interface without an address, with a null pointer here.
    if (!i->ifa_addr) continue;
    const int family = i->ifa_addr->sa_family;
    const unsigned flags = i->ifa_flags;
    up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
         !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up ? State::ReachableViaLocalAreaNetwork : State::NotReachable;
}

}  // namespace engine
