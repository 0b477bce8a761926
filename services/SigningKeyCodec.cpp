/*
 * Makes random hex keys and encodes a key as Base64 text with its parts placed by the given order.
 */
#include "services/SigningKeyCodec.h"

#include "services/Crypto.h"

namespace services {

std::string SigningKeyCodec::NewKey() {
  return Crypto::RandomHex(kKeyLength / 2);
}

std::string SigningKeyCodec::Assemble(const std::string& key, char selector,
                                      const std::array<int, 6>& order) {
  std::array<std::string, 7> slots;
  slots[2] = std::string(1, selector);
  const std::size_t partLength = key.size() / 6;
  for (std::size_t i = 0; i < 6; ++i) {
    // The last part takes the remainder: 36 digits give six parts of 6, while 38 would end with
    // one of 8.
    std::size_t length = i == 5 ? key.size() - partLength * 5 : partLength;
    slots[static_cast<std::size_t>(order[i])] = key.substr(i * partLength, length);
  }
  std::string joined;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i > 0) joined.push_back('_');
    joined += slots[i];
  }
  return Crypto::Base64Encode(joined);
}

}  // namespace services
