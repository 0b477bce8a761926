/*
 * Makes and checks password hashes that carry their own salt and iteration count, so a stored text
 * can be verified without any other setting. Make draws a salt, runs Derive and joins the pieces
 * with $; Verify takes them apart with Split and runs Derive again on the same inputs. Readable is
 * Split alone, so it accepts exactly the texts for which Verify goes on to derive a hash.
 */
#include "services/PasswordHash.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <optional>
#include <stdexcept>

#include "services/Crypto.h"

namespace services {
namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

struct Parts {
  int iterations = 0;
  std::string salt;
  std::string hash;
};

std::optional<Parts> Split(const std::string& stored) {
  const std::string prefix = std::string(kScheme) + "$";
  if (stored.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const auto a = stored.find('$', prefix.size());
  if (a == std::string::npos) return std::nullopt;
  const auto b = stored.find('$', a + 1);
  if (b == std::string::npos) return std::nullopt;
  Parts p;
  const std::string count = stored.substr(prefix.size(), a - prefix.size());
  // At most 8 digits keeps std::stoi from overflowing: 99999999 still fits an int, and the digit
  // check leaves it nothing to throw on.
  if (count.empty() || count.size() > 8 ||
      count.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  p.iterations = std::stoi(count);
  auto salt = Crypto::Base64Decode(stored.substr(a + 1, b - a - 1));
  auto hash = Crypto::Base64Decode(stored.substr(b + 1));
  // The floor of 1000 binds callers of Make too: a hash made with 999 iterations is refused here,
  // so Verify returns false for it.
  if (p.iterations < 1000 || !salt || salt->size() < 8 || !hash || hash->size() != kHashBytes) {
    return std::nullopt;
  }
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

std::string Derive(const std::string& password, const std::string& salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                        reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

}  // namespace

std::string PasswordHash::Make(const std::string& password, int iterations) {
  std::string salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
    throw std::runtime_error("no random bytes for a salt");
  }
  return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
         Crypto::Base64Encode(salt) + "$" +
         Crypto::Base64Encode(Derive(password, salt, iterations));
}

bool PasswordHash::Verify(const std::string& password, const std::string& stored) {
  auto parts = Split(stored);
  if (!parts) return false;
  // The count comes from the stored text, so older hashes still verify after kIterations changes.
  return Crypto::ConstantTimeEquals(Derive(password, parts->salt, parts->iterations), parts->hash);
}

bool PasswordHash::Readable(const std::string& stored) {
  return Split(stored).has_value();
}

}  // namespace services
