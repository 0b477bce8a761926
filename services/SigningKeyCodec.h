// Issues request-signing keys and wraps them into the "st" reply header.
#pragma once

#include <array>
#include <string>

namespace services {

class SigningKeyCodec {
 public:
  static constexpr int kKeyLength = 36;  // six parts of six lower-case hex digits

  // A fresh random key of kKeyLength hex digits.
  static std::string NewKey();
  // Cuts the key into six equal parts; part i goes to slot order[i] of seven, slot 2 holds the
  // selector letter; the slots are joined with "_" and the text is Base64-encoded.
  static std::string Assemble(const std::string& key, char selector,
                              const std::array<int, 6>& order);
};

}  // namespace services
