/*
 * Turns a JSON settings file into a checked ServicesSettings, or into an error text and nullopt.
 * Load reads the file and passes its text to Parse, which fills a local object section by section:
 * required texts, key part orders, then optional values and lists. A failed check throws, as the
 * JSON library does for a missing at() key or a wrong type, and a single catch turns either into
 * the error text. The caller therefore gets complete settings or none.
 */
#include "services/ServicesSettings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "services/AdVerificationId.h"
#include "services/PasswordHash.h"

namespace services {

// An amount of 0.3 costs 3000 coins. Rounding matters because decimal fractions are seldom exact
// in binary, and truncation could lose a coin.
long long WithdrawTier::CostCoins() const {
  return std::llround(withdrawAmount * 10000.0);
}

// The first tier with the code wins, as Parse doesn't refuse duplicates. The pointer leads into
// withdrawTiers, so it holds only while that vector and these settings stay unchanged; null means
// no such tier.
const WithdrawTier* ServicesSettings::FindTier(const std::string& code) const {
  for (const auto& tier : withdrawTiers) {
    if (tier.withdrawCode == code) return &tier;
  }
  return nullptr;
}

std::optional<ServicesSettings> ServicesSettings::Load(const std::string& path,
                                                       std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read settings file " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

std::optional<ServicesSettings> ServicesSettings::Parse(const std::string& text,
                                                        std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // check refuses together with arrays and bare values.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "settings are not a JSON object";
    return std::nullopt;
  }
  ServicesSettings s;
  try {
    // An absent key, a value that is no string and an empty string all fail with the same message,
    // naming the key.
    auto requireText = [&](const char* key, std::string& out) {
      if (!doc.contains(key) || !doc[key].is_string() || doc[key].get<std::string>().empty()) {
        throw std::runtime_error(std::string("missing setting ") + key);
      }
      out = doc[key].get<std::string>();
    };
    requireText("packageId", s.packageId);
    requireText("adVerificationSecret", s.adVerificationSecret);
    requireText("wechatCodeSecret", s.wechatCodeSecret);
    requireText("antiAddictionKey", s.antiAddictionKey);
    requireText("antiAddictionPackageId", s.antiAddictionPackageId);

    const auto& orders = doc.at("signingKeyPartOrders");
    const char* selectors[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      auto list = orders.at(selectors[i]).get<std::vector<int>>();
      // Sorting a copy checks the contents while list keeps the configured order. 6, 5, 4, 3, 1, 0
      // passes; a repeated slot, slot 2 or a wrong length fails. This also ensures that exactly
      // six numbers are copied below.
      std::vector<int> sorted = list;
      std::sort(sorted.begin(), sorted.end());
      if (sorted != std::vector<int>{0, 1, 3, 4, 5, 6}) {
        throw std::runtime_error(std::string("signingKeyPartOrders.") + selectors[i] +
                                 " must use each of the slots 0, 1, 3, 4, 5, 6 once");
      }
      std::copy(list.begin(), list.end(), s.signingKeyPartOrders[i].begin());
    }

    // value() falls back to the default only when the key is absent; a key of an unconvertible
    // type throws and fails the load.
    s.database = doc.value("database", "");
    s.coinFreezeFraction = doc.value("coinFreezeFraction", 0.2);
    // 0 is allowed and 1 is not. The negated form would refuse a NaN too, which passes a plain
    // "out of range" test.
    if (!(s.coinFreezeFraction >= 0 && s.coinFreezeFraction < 1)) {
      throw std::runtime_error("coinFreezeFraction must lie in [0, 1)");
    }
    s.utcOffsetMinutes = doc.value("servicesUtcOffsetMinutes", 480);
    s.firstPacketMaxCoins = doc.value("firstPacketMaxCoins", 10000LL);
    s.redPacketMaxNetRatio = doc.value("redPacketMaxNetRatio", 1.0);
    s.withdrawCaptchaRequired = doc.value("withdrawCaptchaRequired", true);
    if (doc.contains("withdrawTiers")) {
      for (const auto& t : doc.at("withdrawTiers")) {
        WithdrawTier tier;
        // Code and amount are required in each tier; the other fields default to empty text or 0.
        // A limit of 0 is accepted, an amount of 0 is not.
        tier.withdrawCode = t.at("withdrawCode").get<std::string>();
        tier.withdrawName = t.value("withdrawName", "");
        tier.withdrawAmount = t.at("withdrawAmount").get<double>();
        tier.withdrawConditionName = t.value("withdrawConditionName", "");
        tier.dayLimit = t.value("dayLimit", 0);
        tier.lifeLimit = t.value("lifeLimit", 0);
        tier.requiredLevel = t.value("requiredLevel", 0);
        if (tier.withdrawCode.empty() || !(tier.withdrawAmount > 0) || tier.dayLimit < 0 ||
            tier.lifeLimit < 0) {
          throw std::runtime_error("withdrawTiers holds an invalid tier");
        }
        s.withdrawTiers.push_back(std::move(tier));
      }
    }
    if (doc.contains("adNetwork")) {
      const auto& ad = doc.at("adNetwork");
      // Passing the field itself as the default keeps the value it was initialised with when the
      // key is absent.
      s.adMinWatchSeconds = ad.value("minWatchSeconds", s.adMinWatchSeconds);
      if (!(s.adMinWatchSeconds >= 0)) throw std::runtime_error("adNetwork.minWatchSeconds < 0");
      if (ad.contains("ecpm")) {
        // Configured bands replace the built-in ones instead of joining them, so an empty list
        // would leave none and is refused after the loop.
        s.adEcpmBands.clear();
        for (const auto& b : ad.at("ecpm")) {
          EcpmBand band{b.at("min").get<double>(), b.at("max").get<double>(),
                        b.value("weight", 1.0)};
          // min may equal max, which makes a band of a single value. The weight must be above 0
          // and is 1 when left out.
          if (!(band.min >= 0 && band.max >= band.min && band.max <= 100000 && band.weight > 0)) {
            throw std::runtime_error("adNetwork.ecpm holds an invalid band");
          }
          s.adEcpmBands.push_back(band);
        }
        if (s.adEcpmBands.empty()) throw std::runtime_error("adNetwork.ecpm is empty");
      }
      if (ad.contains("ecpmSequence")) {
        for (const auto& e : ad.at("ecpmSequence")) {
          // A number stands for its own text.
          const std::string text = e.is_string() ? e.get<std::string>() : e.dump();
          // Checked at load, so a bad entry stops the start with a message. The text is stored as
          // written, in the order of the list.
          if (!AdVerificationId::ParseEcpm(text))
            throw std::runtime_error(
                "adNetwork.ecpmSequence holds an eCPM that is no plain decimal");
          s.adEcpmSequence.push_back(text);
        }
      }
    }
    s.secondsPerLevel = doc.value("secondsPerLevel", s.secondsPerLevel);
    if (!(s.secondsPerLevel >= 0)) throw std::runtime_error("secondsPerLevel must not be negative");
    s.withdrawalReview = doc.value("withdrawalReview", false);
    if (doc.contains("console")) {
      const auto& console = doc.at("console");
      s.consoleHost = console.value("host", s.consoleHost);
      if (s.consoleHost.empty()) throw std::runtime_error("console.host is empty");
      // Without "operators" the loop runs over an empty array, so a console section with no
      // operators still loads.
      for (const auto& o : console.value("operators", nlohmann::json::array())) {
        ConsoleOperator op{o.at("name").get<std::string>(),
                           o.at("passwordHash").get<std::string>()};
        if (op.name.empty() || !PasswordHash::Readable(op.passwordHash)) {
          throw std::runtime_error(
              "console.operators holds an operator without a name or a "
              "readable passwordHash (make one with --hash-password)");
        }
        s.consoleOperators.push_back(std::move(op));
      }
    }
  } catch (const std::exception& e) {
    // Receives the messages thrown above as well as the JSON library's own; the partly filled s is
    // dropped.
    error = e.what();
    return std::nullopt;
  }
  return s;
}

}  // namespace services
