// Makes WeChat authorization codes the way the desktop WeChat stand-in does, for tests that log
// in to the stand-in services: "wx1.<account>.<nickname b64url>.<issuedAt>.<nonce>.<hmac hex>".
#pragma once

#include <openssl/hmac.h>

#include <chrono>
#include <random>
#include <string>

namespace testing_support {

inline std::string HexOf(const unsigned char* data, size_t n) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(hex[data[i] >> 4]);
    out.push_back(hex[data[i] & 15]);
  }
  return out;
}

inline std::string Base64Url(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                 (unsigned char)bytes[i + 2];
    out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], abc[v & 63]};
  }
  if (bytes.size() - i == 1) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += {abc[v >> 18], abc[(v >> 12) & 63]};
  } else if (bytes.size() - i == 2) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63]};
  }
  return out;
}

inline std::string MakeWechatCode(const std::string& secret, const std::string& account,
                                  const std::string& nickname = "") {
  const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  std::random_device rd;
  std::string nonce;
  for (int i = 0; i < 4; ++i) {
    unsigned v = rd();
    nonce += HexOf(reinterpret_cast<unsigned char*>(&v), sizeof v);
  }
  const std::string body = "wx1." + account + "." + Base64Url(nickname) + "." +
                           std::to_string(now) + "." + nonce;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &len);
  return body + "." + HexOf(mac, len);
}

}  // namespace testing_support
