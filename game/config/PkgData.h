// One entry of the configuration's resource package list: a named file in a folder, with its
// version.
#pragma once

#include <string>

struct PkgData {
  std::string n;     // name, the key of the loader's package index
  std::string dir;   // folder
  std::string v;     // version
  std::string file;  // file name

  bool operator==(const PkgData&) const = default;
};
