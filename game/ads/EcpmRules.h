// The list rules of the eCPM bookkeeping and the account restriction: the comma and "_" lists of
// the configuration and the player record, the last three rewarded eCPMs and their average, the
// attribution code of an average, the band a value falls in, and the level that a click rate or
// a run of videos from one ad unit reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class EcpmRules {
 public:
  // The parts of a list split at sep; an empty text has none.
  static std::vector<std::string> Parts(const std::string& list, char sep);
  // The parts read as numbers (blanks around each allowed); nothing when one is not a number.
  static std::optional<std::vector<double>> Numbers(const std::string& list, char sep = ',');
  // An eCPM text as a number; 0 when it is empty or no number.
  static double EcpmValue(const std::string& text);

  // The average of the values other than "0"; 0 when there are none.
  static double AverageOfEcpms(const std::vector<std::string>& values);
  // The last three eCPMs (oldest first, joined with "_") once ecpm is added; an empty ecpm is
  // kept as "0".
  static std::string LastThreeWith(const std::string& lastThree, const std::string& ecpm);
  // The average of the last three without their "0"s; -1000 when there are none yet.
  static double LastThreeAverage(const std::string& lastThree);

  // The attribution code of an average eCPM: below the first boundary the first code, from
  // boundary i-1 to below boundary i code i, above the last boundary the last code. Exactly on
  // the last boundary, without boundaries, or where the code list is short: "".
  static std::string AttributionCode(double average, const std::vector<double>& boundaries,
                                     const std::vector<std::string>& codes);
  // The first band i with bounds[i] <= x < bounds[i+1]; none below the first bound or from the
  // last one on.
  static std::optional<size_t> Band(double x, const std::vector<double>& bounds);
  // The level a click rate (percent) reaches among four rates: 0 from r0, 1 from r1, 2 from r2,
  // 3 from r3; -1 below r0 or without four rates.
  static int ClickLevel(float rate, const std::vector<double>& rates);
  // The level of a run of videos from one ad unit: the first of the three counts equal to run;
  // -1 for none.
  static int RepeatLevel(int32_t run, const std::vector<double>& counts);
};
