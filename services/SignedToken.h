// Reads the dot-separated, HMAC-signed texts that other stand-ins hand to the services
// (WeChat codes, ad verification ids): "<tag><sep><field>...<field><sep><hmac-sha256 hex>".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class SignedToken {
 public:
  // Splits text into exactly fieldCount fields after the tag, checks the tag and the HMAC over
  // everything before the last dot. nullopt when anything is off.
  static std::optional<std::vector<std::string>> Open(std::string_view text, char separator,
                                                      std::string_view tag, std::size_t fieldCount,
                                                      std::string_view secret);
  // The signed text for the given fields (used by the tests and the README walk-through).
  static std::string Seal(char separator, std::string_view tag,
                          const std::vector<std::string>& fields, std::string_view secret);

  static bool IsIdentifier(std::string_view text, std::size_t maxLength);  // [A-Za-z0-9_-]+
  static bool IsHex(std::string_view text, std::size_t minLength, std::size_t maxLength);
  static std::optional<long long> ParseUnsigned(std::string_view text, std::size_t maxDigits);
};

}  // namespace services
