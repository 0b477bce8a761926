// What the ad library reports with each impression: format, network, ad unit, eCPM and scene.
#pragma once

#include <string>

namespace ORBSDK {

class AdImpressionData {
 public:
  // "reward", "inter", "banner", "native", "splash" or "interspage".
  std::string adtype;
  std::string networkName;
  std::string instanceID;
  // Decimal text; empty when the network gave none.
  std::string ecpm;
  std::string scenes;

  // Reads the JSON object the library sends; missing or non-text members stay "". False (and
  // an empty record) when the text is not a JSON object.
  static bool FromJson(const std::string& text, AdImpressionData& out);
  std::string ToJson() const;
};

}  // namespace ORBSDK
