// What the services' load programs share: a percentile of sorted latencies, and the open-file
// limit raised to its hard limit (a thousand connections take a descriptor each).
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <vector>

struct LoadProgram {
  // sorted: ascending; 0 when empty.
  static double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
  }

  static void RaiseFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
    }
  }
};
