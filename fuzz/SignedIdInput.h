// What the targets of the services' signed ids read from an input: the two fields an id carries
// first (ad unit and eCPM, account and nickname), an issue time around kNow, a nonce, and the
// rest of the input as a text to verify as it is.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace fuzz_support {

struct SignedIdInput {
  static constexpr long long kNow = 1'800'000'000;
  std::string first, second;
  long long issuedAt = kNow;
  std::string nonce, text;

  // Issue times from `earliest` seconds before kNow to 100 after it.
  SignedIdInput(const uint8_t* data, size_t size, long long earliest) {
    FuzzedDataProvider in(data, size);
    first = in.ConsumeRandomLengthString(80);
    second = in.ConsumeRandomLengthString(80);
    issuedAt = kNow + in.ConsumeIntegralInRange<long long>(-earliest, 100);
    nonce = in.ConsumeRandomLengthString(70);
    text = in.ConsumeRemainingBytesAsString();
  }
};

}  // namespace fuzz_support
