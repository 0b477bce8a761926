// Checks 18-digit resident identity-card numbers: region, birth date and check digit.
#pragma once

#include <optional>
#include <string>

namespace services {

class IdentityCard {
 public:
  // The birthday "yyyy-MM-dd" of a valid number; nullopt for an invalid one or a birth date after
  // today ("yyyy-MM-dd").
  static std::optional<std::string> Birthday(const std::string& number, const std::string& today);
  // The check character (0-9 or X) for the first 17 digits.
  static char CheckCharacter(const std::string& first17);
};

}  // namespace services
