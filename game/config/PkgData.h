// One entry of the configuration's resource package list: a named file in a folder, with its
// version.
#pragma once

#include <string>

struct PkgData {
  std::string n;     // name, the key of the loader's package index
  std::string dir;   // folder
  std::string v;     // version
  std::string file;  // file name

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("n", self.n);
    field("dir", self.dir);
    field("v", self.v);
    field("file", self.file);
  }

  bool operator==(const PkgData&) const = default;
};
