#include "engine/ResidentMemory.h"

#include <fstream>
#include <string>

namespace engine {

long ResidentMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace engine
