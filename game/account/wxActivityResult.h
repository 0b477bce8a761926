// WeChat's answer as the Android side sends it to the root object: msg "1" success, "-1"
// WeChat not installed, "-3" the player cancelled, anything else failed; data the
// authorization code on success.
#pragma once

#include <string>

struct wxActivityResult {
  std::string msg;
  std::string data;

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("msg", self.msg);
    field("data", self.data);
  }
};
