/*
 * Converts an ad impression record to and from JSON text. FromJson parses without exceptions and
 * copies five members, leaving empty what it can't use; ToJson writes all five back as strings, so
 * a number read as eCPM leaves as text.
 */
#include "game/ads/AdImpressionData.h"

#include <nlohmann/json.hpp>

namespace ORBSDK {

bool AdImpressionData::FromJson(const std::string& text, AdImpressionData& out) {
  out = AdImpressionData();
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  // Takes strings as they are and numbers as their JSON text, so 12.5 and "12.5" both give 12.5.
  // Null, booleans, arrays and objects leave the field empty.
  auto read = [&doc](const char* key, std::string& field) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (it->is_string())
      field = it->get<std::string>();
    else if (it->is_number())
      field = it->dump();  // some networks send the eCPM as a number
  };
  read("adtype", out.adtype);
  read("networkName", out.networkName);
  read("instanceID", out.instanceID);
  read("ecpm", out.ecpm);
  read("scenes", out.scenes);
  return true;
}

std::string AdImpressionData::ToJson() const {
  nlohmann::ordered_json doc{{"adtype", adtype},
                             {"networkName", networkName},
                             {"instanceID", instanceID},
                             {"ecpm", ecpm},
                             {"scenes", scenes}};
  return doc.dump();
}

}  // namespace ORBSDK
