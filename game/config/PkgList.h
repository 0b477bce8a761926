// The configuration's resource package list: its version and the entries.
#pragma once

#include <cstdint>
#include <vector>

#include "game/config/PkgData.h"

struct PkgList {
  int32_t pkgver = 0;
  std::vector<PkgData> pkgdatas;

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("pkgver", self.pkgver);
    field("pkgdatas", self.pkgdatas);
  }

  bool operator==(const PkgList&) const = default;
};
