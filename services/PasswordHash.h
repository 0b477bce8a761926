// Operator passwords as slow salted hashes: PBKDF2-HMAC-SHA256 (OpenSSL), kept as the text
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>", never the password itself.
#pragma once

#include <string>

namespace services {

class PasswordHash {
 public:
  static constexpr int kIterations = 310000;

  // A new hash of the password with a fresh random salt.
  static std::string Make(const std::string& password, int iterations = kIterations);
  // True when the password is the one the stored hash was made from.
  static bool Verify(const std::string& password, const std::string& stored);
  // True when the text has the stored form (the console refuses settings without it).
  static bool Readable(const std::string& stored);
};

}  // namespace services
