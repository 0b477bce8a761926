// Address settings of the whole game: the game server's base address, read from the build
// settings of the running App (the command line and the embedded services may override it).
#pragma once

#include <string>

class globalData {
 public:
  // Base of every game server request.
  static std::string formalUrl();
};
