/*
 * Turns percent-encoded text into plain bytes and key-value pairs. Fields are cut at their
 * separators first and each half is decoded afterwards, so an encoded & or = stays inside its key
 * or value. One broken escape rejects the whole input instead of yielding a partial result.
 */
#include "services/UrlCodec.h"

namespace services {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> UrlCodec::Decode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie within the text: %41 becomes 'A' (4 * 16 + 1 = 65), while a trailing
      // %4 fails.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = HexValue(text[i + 1]);
      int lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<FormFields> UrlCodec::ParseFields(std::string_view text, bool plusIsSpace) {
  FormFields fields;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    // Empty pieces are skipped, so a=1&&b yields (a, 1) and b with an empty value; =1 fails for
    // its empty key.
    if (piece.empty()) continue;
    std::size_t eq = piece.find('=');
    auto key = Decode(piece.substr(0, eq), plusIsSpace);
    auto value = Decode(eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1),
                        plusIsSpace);
    if (!key || !value || key->empty()) return std::nullopt;
    fields.emplace_back(std::move(*key), std::move(*value));
  }
  return fields;
}

}  // namespace services
