/*
 * Finds a header by scanning the list in order.
 */
#include "services/ApiRequest.h"

#include <strings.h>

namespace services {

const std::string& ApiRequest::Header(std::string_view name) const {
  // Static, so the reference returned for an absent header stays valid after the call.
  static const std::string kNone;
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return kNone;
}

}  // namespace services
