/*
 * Wraps OpenSSL's digests, HMAC and random source and adds its own hexadecimal and Base64 coding.
 * The public methods are thin: the digests go through Digest and ToHex, and both Base64 forms
 * share EncodeWith and DecodeWith, differing in alphabet and padding. An OpenSSL failure throws,
 * while text that cannot be decoded gives nullopt.
 */
#include "services/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace services {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string ToHex(const unsigned char* data, std::size_t size) {
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(kHexDigits[data[i] >> 4]);
    out.push_back(kHexDigits[data[i] & 0x0f]);
  }
  return out;
}

// A digest fetched once: OpenSSL looks a named one up under a lock on every use otherwise.
const EVP_MD* Fetched(const char* name) {
  // Static locals are initialised once even when first calls run at the same time, and the fetched
  // digests are kept for the life of the process. A name other than "MD5" selects SHA-256.
  static const EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  static const EVP_MD* sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return std::string_view(name) == "MD5" ? md5 : sha256;
}

std::string Digest(const EVP_MD* md, std::string_view data) {
  // The buffer fits the largest digest; size then tells how much was filled, 16 bytes for MD5 (32
  // digits) and 32 for SHA-256 (64 digits).
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  return ToHex(out.data(), size);
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E, which
// gives 19, 22, 5, 46 and so "TWFu".
std::string EncodeWith(std::string_view data, const char* alphabet, bool pad) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t k) {
    // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended and
    // spill into its neighbours when shifted.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[k]));
  };
  // Written as i + 2 < size because size - 2 would wrap around for inputs of fewer than two bytes.
  for (; i + 2 < data.size(); i += 3) {
    std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    out.push_back(alphabet[(v >> 6) & 63]);
    out.push_back(alphabet[v & 63]);
  }
  std::size_t rest = data.size() - i;
  // One byte left over makes two characters and two bytes make three; "M" becomes "TQ==" and "Ma"
  // becomes "TWE=" when padded.
  if (rest == 1) {
    std::uint32_t v = byte(i) << 16;
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    if (pad) out.append("==");
  } else if (rest == 2) {
    std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8);
    out.push_back(alphabet[(v >> 18) & 63]);
    out.push_back(alphabet[(v >> 12) & 63]);
    out.push_back(alphabet[(v >> 6) & 63]);
    if (pad) out.push_back('=');
  }
  return out;
}

int IndexIn(const char* alphabet, char c) {
  // The bound of 64 keeps the alphabet's terminating zero from matching a zero character in the
  // text.
  for (int k = 0; k < 64; ++k) {
    if (alphabet[k] == c) return k;
  }
  return -1;
}

std::optional<std::string> DecodeWith(std::string_view text, const char* alphabet, bool padded) {
  if (padded) {
    if (text.size() % 4 != 0) return std::nullopt;
    // Strips at most two pads; a further "=" stays in the text and is refused as a character
    // outside the alphabet.
    std::size_t pads = 0;
    while (pads < 2 && pads < text.size() && text[text.size() - 1 - pads] == '=') ++pads;
    text.remove_suffix(pads);
  }
  // A single character beyond a group of four holds 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = IndexIn(alphabet, c);
    if (v < 0) return std::nullopt;
    // "TQ" gives 19 * 64 + 16 = 1232 in 12 bits; shifted right by 4 that is 77, "M", with four
    // zero bits left. "TR" leaves a 1 there and is refused. Older bits fall off the top of the
    // unsigned accumulator after they have been written out.
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // Leftover bits must be zero, so that one text has exactly one decoding.
  if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace

std::string Crypto::Md5Hex(std::string_view data) {
  return Digest(Fetched("MD5"), data);
}

std::string Crypto::Sha256Hex(std::string_view data) {
  return Digest(Fetched("SHA256"), data);
}

std::string Crypto::HmacSha256(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), out.data(),
           &size) == nullptr) {
    throw std::runtime_error("hmac failed");
  }
  // The raw digest may contain zero bytes, so the string is built with its explicit size.
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

std::string Crypto::HmacSha256Hex(std::string_view key, std::string_view data) {
  std::string raw = HmacSha256(key, data);
  return ToHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string Crypto::Base64Encode(std::string_view data) {
  return EncodeWith(data, kBase64, true);
}

std::optional<std::string> Crypto::Base64Decode(std::string_view text) {
  return DecodeWith(text, kBase64, true);
}

std::string Crypto::Base64UrlEncode(std::string_view data) {
  return EncodeWith(data, kBase64Url, false);
}

std::optional<std::string> Crypto::Base64UrlDecode(std::string_view text) {
  return DecodeWith(text, kBase64Url, false);
}

std::string Crypto::RandomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("random source failed");
  }
  return ToHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

double Crypto::RandomUnit(double low, double high) {
  std::uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) {
    throw std::runtime_error("random source failed");
  }
  // Dropping 11 bits leaves 53, which a double holds exactly, so unit runs from 0 to 1 - 2^-53 and
  // does not reach 1.
  double unit = static_cast<double>(v >> 11) / static_cast<double>(1ull << 53);
  return low + (high - low) * unit;
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp takes one length for both texts, so unequal lengths are settled before it.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace services
