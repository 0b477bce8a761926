// The update announcement the CDN serves ("/update.json"): the text the update panel shows.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

struct UpdateAnnouncement {
  std::string state;
  // The text shown.
  std::string update;
  // Not used.
  nlohmann::ordered_map<std::string, std::string> content;

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("state", self.state);
    field("update", self.update);
    field("content", self.content);
  }
};
