// The process's resident memory, for the demo's and the benchmarks' reports.
#pragma once

namespace engine {

// Resident set size of this process in kilobytes (VmRSS); 0 where the system does not say.
long ResidentMemoryKb();

}  // namespace engine
