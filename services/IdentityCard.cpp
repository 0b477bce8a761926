/*
 * Validates a number in stages and stops at the first fault, so the verdict names the earliest
 * one. The digit test comes before slices are turned into ints, because the helpers here don't
 * check their input. Birthday keeps only the date from Check's verdict.
 */
#include "services/IdentityCard.h"

#include <set>

namespace services {
namespace {

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m indexes the table, so it must be 1 to 12; Check tests the month first. February 2000 gives 29,
// February 1900 gives 28.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

int Number(const std::string& s, std::size_t at, std::size_t length) {
  int v = 0;
  for (std::size_t i = at; i < at + length; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

}  // namespace

char IdentityCard::CheckCharacter(const std::string& first17) {
  static constexpr int kWeights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char kChecks[] = "10X98765432";
  if (first17.size() < 17) return '\0';
  int sum = 0;
  // A lone 1 in the last place sums to its weight 2, which picks 'X'; seventeen zeros pick '1'.
  for (std::size_t i = 0; i < 17; ++i) {
    if (first17[i] < '0' || first17[i] > '9') return '\0';
    sum += (first17[i] - '0') * kWeights[i];
  }
  return kChecks[sum % 11];
}

IdentityCard::Verdict IdentityCard::Check(const std::string& number, const std::string& today) {
  if (number.size() != 18) return {Fault::kLength, {}};
  for (std::size_t i = 0; i < 17; ++i) {
    if (number[i] < '0' || number[i] > '9') return {Fault::kCharacters, {}};
  }
  const char last = number[17] == 'x' ? 'X' : number[17];
  if (last != 'X' && (last < '0' || last > '9')) return {Fault::kCharacters, {}};
  static const std::set<int> kProvinces = {11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34,
                                           35, 36, 37, 41, 42, 43, 44, 45, 46, 50, 51, 52,
                                           53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 83, 91};
  // Region digits three to six need only be other than 0000.
  if (!kProvinces.count(Number(number, 0, 2)) || Number(number, 2, 4) == 0) {
    return {Fault::kRegion, {}};
  }
  int year = Number(number, 6, 4);
  int month = Number(number, 10, 2);
  int day = Number(number, 12, 2);
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return {Fault::kBirthDate, {}};
  }
  std::string birthday =
      number.substr(6, 4) + "-" + number.substr(10, 2) + "-" + number.substr(12, 2);
  // Both dates are zero-padded, year first, so text order is date order.
  if (birthday > today) return {Fault::kBirthDate, {}};
  // The whole number may be passed: just its first 17 characters are read.
  if (last != CheckCharacter(number)) return {Fault::kCheckCharacter, {}};
  return {Fault::kNone, birthday};
}

std::optional<std::string> IdentityCard::Birthday(const std::string& number,
                                                  const std::string& today) {
  Verdict verdict = Check(number, today);
  if (verdict.fault != Fault::kNone) return std::nullopt;
  return verdict.birthday;
}

}  // namespace services
