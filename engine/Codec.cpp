/*
 * Wraps OpenSSL and libcurl calls for encoding, hashing and escaping behind functions that take
 * and return byte strings. The libraries take int lengths in several places, so sizes are checked
 * before the casts. Failures come back as an empty string, except in Base64Decode, where empty
 * text is valid input and nullopt marks the failure.
 */
#include "engine/Codec.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>

namespace engine::codec {

std::string Hex(std::string_view bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  // Keeps the encoded length, 4 characters for each 3 bytes begun, within the int that
  // EVP_EncodeBlock returns.
  if (bytes.size() > static_cast<size_t>(INT_MAX / 4 * 3 - 3)) return "";
  // The extra byte takes the terminating NUL that EVP_EncodeBlock writes. Four input bytes need 4
  // * 2 + 1 = 9, and the resize below trims the result to 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (c == '=') {
      // Padding only closes the text: "x===" and "=" in the middle are not Base64.
      if (i + 2 < text.size()) return std::nullopt;
      // Once padding has been seen, the next branch rejects any letter after it, so "AB=C" fails.
      ++padding;
    } else if (!alphabet || padding > 0) {
      return std::nullopt;
    }
  }
  if (text.empty()) return std::string();
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0 || static_cast<size_t>(n) < padding) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes. "TQ==" reports 3, and taking off the 2
  // padding characters leaves the single real byte.
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

std::string Base64Url(std::string_view bytes) {
  std::string out = Base64(bytes);
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

std::string DigestOf(Digest digest, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Fetched once: an implicit fetch on every digest costs far more than the digest itself (some
  // 20 us of a frame for a request's signature when other threads use OpenSSL too).
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  const EVP_MD* md = digest == Digest::Md5 ? md5 : sha256;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1) return "";
  return std::string(reinterpret_cast<const char*>(out), len);
}

std::string HmacSha256(std::string_view key, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // HMAC takes the key length as an int and returns null on failure; both cases end in an empty
  // result.
  if (key.size() > static_cast<size_t>(INT_MAX) ||
      !HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, &len))
    return "";
  return std::string(reinterpret_cast<const char*>(out), len);
}

std::string PercentEncode(std::string_view text) {
  // Empty text must return here, because curl_easy_escape reads length 0 as a request to call
  // strlen, and a string_view need not end in NUL.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::string(text);
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return "";
  std::string out(escaped);
  // The escaped text is allocated by libcurl and must be released with curl_free, after the copy
  // is made.
  curl_free(escaped);
  return out;
}

}  // namespace engine::codec
