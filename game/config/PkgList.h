// The configuration's resource package list: its version and the entries.
#pragma once

#include <cstdint>
#include <vector>

#include "game/config/PkgData.h"

struct PkgList {
  int32_t pkgver = 0;
  std::vector<PkgData> pkgdatas;

  bool operator==(const PkgList&) const = default;
};
