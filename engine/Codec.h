// The text codecs and digests of the game and its bridge, on OpenSSL and libcurl: lower-case
// hex, Base64 (standard and URL-safe), digests, HMAC-SHA256 and the percent-encoding of
// request addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::codec {

// Two lower-case hexadecimal digits a byte.
std::string Hex(std::string_view bytes);
// Standard Base64 with padding.
std::string Base64(std::string_view bytes);
// The bytes of standard Base64 text (padding required, nothing else in it); nullopt when the
// text is not Base64.
std::optional<std::string> Base64Decode(std::string_view text);
// URL-safe Base64 without padding.
std::string Base64Url(std::string_view bytes);

enum class Digest { Md5, Sha256 };
// The raw digest of the bytes.
std::string DigestOf(Digest digest, std::string_view bytes);
// The raw HMAC-SHA256 of the bytes under the key.
std::string HmacSha256(std::string_view key, std::string_view bytes);

// RFC 3986 percent-encoding: every byte but the unreserved characters (A-Z a-z 0-9 - . _ ~)
// as %XX with upper-case digits.
std::string PercentEncode(std::string_view text);

}  // namespace engine::codec
