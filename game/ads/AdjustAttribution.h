// The attribution the Adjust SDK reports for the install: the tracker it was attributed to with
// its network, campaign, ad group, creative and click label, and the device's Adjust id.
#pragma once

#include <string>

class AdjustAttribution {
 public:
  std::string trackerToken;
  std::string trackerName;
  std::string network;
  std::string campaign;
  std::string adgroup;
  std::string creative;
  std::string clickLabel;
  std::string adid;

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("trackerToken", self.trackerToken);
    field("trackerName", self.trackerName);
    field("network", self.network);
    field("campaign", self.campaign);
    field("adgroup", self.adgroup);
    field("creative", self.creative);
    field("clickLabel", self.clickLabel);
    field("adid", self.adid);
  }
};
