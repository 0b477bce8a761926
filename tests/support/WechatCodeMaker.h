// Makes WeChat authorization codes the way the desktop WeChat stand-in does, for tests that log
// in to the stand-in services: "wx1.<account>.<nickname b64url>.<issuedAt>.<nonce>.<hmac hex>".
#pragma once

#include <chrono>
#include <random>
#include <string>

#include "support/Codec.h"

namespace testing_support {

// issuedAt: Unix seconds of the code; the system clock's now when negative.
inline std::string MakeWechatCode(const std::string& secret, const std::string& account,
                                  const std::string& nickname = "", long long issuedAt = -1) {
  const long long now = issuedAt >= 0 ? issuedAt
                                      : std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count();
  std::random_device rd;
  std::string nonce;
  for (int i = 0; i < 4; ++i) {
    unsigned v = rd();
    nonce += HexOf(reinterpret_cast<unsigned char*>(&v), sizeof v);
  }
  const std::string body =
      "wx1." + account + "." + Base64Url(nickname) + "." + std::to_string(now) + "." + nonce;
  return body + "." + HmacSha256Hex(secret, body);
}

}  // namespace testing_support
