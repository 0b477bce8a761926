// Checks 18-digit resident identity-card numbers: region, birth date and check digit.
#pragma once

#include <optional>
#include <string>

namespace services {

class IdentityCard {
 public:
  // What is wrong with a number, in the order the checks run.
  enum class Fault { kNone, kLength, kCharacters, kRegion, kBirthDate, kCheckCharacter };

  struct Verdict {
    Fault fault = Fault::kNone;
    std::string birthday;  // "yyyy-MM-dd" when the number is valid
  };

  // The verdict on a number for a check made on today ("yyyy-MM-dd"); a birth date after today
  // is a bad birth date.
  static Verdict Check(const std::string& number, const std::string& today);
  // The birthday of a valid number; nullopt for an invalid one.
  static std::optional<std::string> Birthday(const std::string& number, const std::string& today);
  // The check character (0-9 or X) for the first 17 characters of a number; '\0' when there are
  // fewer than 17 or one of them is no digit (no number has a check character then).
  static char CheckCharacter(const std::string& first17);
};

}  // namespace services
