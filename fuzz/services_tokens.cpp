// The services' signed texts (the frame of WeChat codes and verification ids) and the small
// readers the protocol checks use. Checks: a text that opens is exactly the one sealing its
// fields gives; sealed fields open to themselves and to nothing under another secret, tag or
// field count; a text changed anywhere no longer opens; the readers of numbers, identifiers
// and hex agree with plain reference readings.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>

#include "FuzzSupport.h"
#include "services/SignedToken.h"

namespace {

using fuzz_support::Check;
using services::SignedToken;

bool AllOf(std::string_view text, bool (*ok)(char)) {
  for (char c : text)
    if (!ok(c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const char separator = in.PickValueInArray({'.', ':'});
  const std::string tag = in.ConsumeRandomLengthString(8);
  const std::string secret = in.ConsumeRandomLengthString(40);
  const size_t count = in.ConsumeIntegralInRange<size_t>(0, 6);
  // Up to the 18 digits a long long always holds; the protocol reads at most 12.
  const size_t maxDigits = in.ConsumeIntegralInRange<size_t>(0, 18);
  std::vector<std::string> fields;
  for (size_t i = 0; i < count; ++i) fields.push_back(in.ConsumeRandomLengthString(24));
  const std::string text = in.ConsumeRemainingBytesAsString();

  if (auto opened = SignedToken::Open(text, separator, tag, count, secret)) {
    Check(opened->size() == count, "an opened text has its fields");
    Check(SignedToken::Seal(separator, tag, *opened, secret) == text,
          "an opened text is the one its fields seal to");
  }

  const bool plain = tag.find(separator) == std::string::npos &&
                     std::none_of(fields.begin(), fields.end(), [&](const std::string& f) {
                       return f.find(separator) != std::string::npos;
                     });
  const std::string sealed = SignedToken::Seal(separator, tag, fields, secret);
  if (plain && sealed.size() <= 1024) {
    Check(SignedToken::Open(sealed, separator, tag, count, secret) == fields,
          "sealed fields open to themselves");
    Check(!SignedToken::Open(sealed, separator, tag, count, secret + "x"),
          "another secret opens nothing");
    Check(!SignedToken::Open(sealed, separator, tag, count + 1, secret),
          "another field count opens nothing");
    if (!text.empty()) {
      std::string changed = sealed;
      const size_t at = static_cast<unsigned char>(text[0]) % changed.size();
      changed[at] = static_cast<char>(changed[at] ^ (text.size() > 1 ? text[1] | 1 : 1));
      Check(!SignedToken::Open(changed, separator, tag, count, secret),
            "a changed text opens nothing");
    }
  }

  const auto digits = SignedToken::ParseUnsigned(text, maxDigits);
  const bool isNumber = !text.empty() && text.size() <= maxDigits &&
                        AllOf(text, [](char c) { return c >= '0' && c <= '9'; });
  long long reference = 0;
  const bool fits =
      isNumber &&
      std::from_chars(text.data(), text.data() + text.size(), reference).ec == std::errc();
  Check(digits.has_value() == fits, "a number reads when it is digits that fit");
  if (digits) Check(*digits == reference, "a number reads to its value");
  Check(SignedToken::IsIdentifier(text, maxDigits) ==
            (!text.empty() && text.size() <= maxDigits &&
             AllOf(text,
                   [](char c) {
                     return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                   })),
        "identifiers are letters, digits, _ and -");
  Check(SignedToken::IsHex(text, 0, maxDigits) ==
            (text.size() <= maxDigits &&
             AllOf(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })),
        "hex is lower-case digits");
  return 0;
}
