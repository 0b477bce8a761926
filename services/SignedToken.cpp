/*
 * Builds and checks short texts that carry their own HMAC, so that a holder of the secret can tell
 * whether the tag or a field was changed. Seal joins tag and fields with the separator and appends
 * the hex HMAC of that text; Open undoes this, checking the signature before it splits anything.
 * The other checks look at one text each and keep no state.
 */
#include "services/SignedToken.h"

#include "services/Crypto.h"

namespace services {

std::optional<std::vector<std::string>> SignedToken::Open(std::string_view text, char separator,
                                                          std::string_view tag,
                                                          std::size_t fieldCount,
                                                          std::string_view secret) {
  if (text.size() > 1024) return std::nullopt;
  std::size_t lastDot = text.rfind(separator);
  if (lastDot == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(0, lastDot);
  std::string_view signature = text.substr(lastDot + 1);
  if (!IsHex(signature, 64, 64)) return std::nullopt;
  // The HMAC covers the tag as well, so a text signed for one tag cannot pass for another under
  // the same secret.
  if (!Crypto::ConstantTimeEquals(Crypto::HmacSha256Hex(secret, body), signature)) {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = body.find(separator, start);
    parts.emplace_back(body.substr(start, dot == std::string_view::npos ? body.npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // With fieldCount 2, "t.a.b" gives three parts and passes the count, while "t.a" does not. Empty
  // fields count as parts.
  if (parts.size() != fieldCount + 1 || parts[0] != tag) return std::nullopt;
  parts.erase(parts.begin());
  return parts;
}

std::string SignedToken::Seal(char separator, std::string_view tag,
                              const std::vector<std::string>& fields, std::string_view secret) {
  std::string body(tag);
  for (const auto& f : fields) {
    body.push_back(separator);
    body += f;
  }
  return body + separator + Crypto::HmacSha256Hex(secret, body);
}

bool SignedToken::IsIdentifier(std::string_view text, std::size_t maxLength) {
  if (text.empty() || text.size() > maxLength) return false;
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool SignedToken::IsHex(std::string_view text, std::size_t minLength, std::size_t maxLength) {
  if (text.size() < minLength || text.size() > maxLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// With maxDigits up to 18 the value cannot overflow a long long; signs and spaces are refused.
std::optional<long long> SignedToken::ParseUnsigned(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace services
