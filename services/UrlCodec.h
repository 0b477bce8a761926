// Percent-decoding of query strings and form bodies (RFC 3986, and '+' for spaces in forms).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

using FormFields = std::vector<std::pair<std::string, std::string>>;

class UrlCodec {
 public:
  // Decodes %XX escapes; with plusIsSpace a '+' becomes a space. nullopt for a broken escape.
  static std::optional<std::string> Decode(std::string_view text, bool plusIsSpace);
  // Splits "k=v&k2=v2" into decoded pairs in order; nullopt when any part does not decode.
  static std::optional<FormFields> ParseFields(std::string_view text, bool plusIsSpace);
};

}  // namespace services
