// Digests, HMAC, Base64 and random texts used by the services' protocol checks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace services {

class Crypto {
 public:
  // Lower-case hexadecimal MD5 of the bytes.
  static std::string Md5Hex(std::string_view data);
  static std::string Sha256Hex(std::string_view data);
  // Lower-case hexadecimal HMAC-SHA256.
  static std::string HmacSha256Hex(std::string_view key, std::string_view data);
  // Raw HMAC-SHA256 bytes.
  static std::string HmacSha256(std::string_view key, std::string_view data);
  static std::string Base64Encode(std::string_view data);
  // Standard alphabet with padding; nullopt for anything else.
  static std::optional<std::string> Base64Decode(std::string_view text);
  // URL-safe alphabet without padding.
  static std::string Base64UrlEncode(std::string_view data);
  static std::optional<std::string> Base64UrlDecode(std::string_view text);
  // Cryptographically random bytes as lower-case hexadecimal (2 digits per byte).
  static std::string RandomHex(std::size_t bytes);
  // Uniform random double in [low, high).
  static double RandomUnit(double low, double high);
  // Comparison whose time does not depend on where the texts differ.
  static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

}  // namespace services
