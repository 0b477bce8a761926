// A rollpaint-services process of its own on a free loopback port, for tests that need several
// service processes on one database or one killed in the middle of its work. Killed when it
// goes, if still running.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace servicestest {

class ServiceProcess {
 public:
  // Starts the program with these options (plus --port 0) and waits for its first line; see
  // Started().
  explicit ServiceProcess(const std::vector<std::string>& options);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool Started() const { return !baseUrl_.empty(); }
  // "http://127.0.0.1:PORT"
  const std::string& BaseUrl() const { return baseUrl_; }
  // SIGKILL: gone at once, without finishing anything.
  void Kill();
  // SIGTERM: finishes what it holds; the exit status.
  int Stop();

 private:
  int Wait();

  pid_t pid_ = -1;
  std::string baseUrl_;
};

}  // namespace servicestest
