// The services' own settings (data/services/settings.json, never read by the game): the protocol's
// shared values, the economy and its tiers, and the secrets of the WeChat service and ad network.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct WithdrawTier {
  std::string withdrawCode;
  std::string withdrawName;
  double withdrawAmount = 0;  // yuan
  std::string withdrawConditionName;
  int dayLimit = 0;       // 0 = none
  int lifeLimit = 0;      // 0 = none
  int requiredLevel = 0;  // levels passed before the tier may be withdrawn

  // Coupons the tier costs: 10000 coupons are one yuan.
  long long CostCoins() const;
};

// A weighted eCPM band of the ad network; an impression's eCPM is uniform within its band.
struct EcpmBand {
  double min = 0;
  double max = 0;
  double weight = 1;
};

// An operator of the console: the password only as a slow salted hash (PasswordHash).
struct ConsoleOperator {
  std::string name;
  std::string passwordHash;
};

struct ServicesSettings {
  // Where the state lives: "" = SQLite in the data folder; "postgresql://..." = a PostgreSQL
  // database shared by several service processes.
  std::string database;
  std::string packageId;
  // Per selector "a", "b", "c": the slot (0, 1, 3, 4, 5, 6) of each of the key's six parts.
  std::array<std::array<int, 6>, 3> signingKeyPartOrders{};
  std::string adVerificationSecret;
  std::string wechatCodeSecret;
  std::string antiAddictionKey;
  std::string antiAddictionPackageId;
  double coinFreezeFraction = 0.2;
  int utcOffsetMinutes = 480;  // the server day starts at midnight of this offset
  long long firstPacketMaxCoins = 10000;
  double redPacketMaxNetRatio = 1.0;
  bool withdrawCaptchaRequired = true;
  std::vector<WithdrawTier> withdrawTiers;
  // The ad network: a completed video earns its verification id no sooner than this after the
  // impression was served (the length of its videos).
  double adMinWatchSeconds = 15;
  std::vector<EcpmBand> adEcpmBands{{5, 12, 3}, {12, 30, 5}, {30, 80, 2}};
  // A script of eCPMs (plain decimal text) the network serves in turn, starting over after the
  // last, instead of drawing from the bands; empty: drawn.
  std::vector<std::string> adEcpmSequence;
  // The plausible level rises by at most one per this many seconds of the server's clock.
  double secondsPerLevel = 2;
  // Withdrawals wait for an operator's decision in the console instead of being paid at once.
  bool withdrawalReview = false;
  // The operator console ("console"): its address (loopback unless set otherwise) and who may
  // sign in.
  std::string consoleHost = "127.0.0.1";
  std::vector<ConsoleOperator> consoleOperators;

  const WithdrawTier* FindTier(const std::string& code) const;

  // Reads and checks the file; on failure returns nullopt and puts the reason in error.
  static std::optional<ServicesSettings> Load(const std::string& path, std::string& error);
  static std::optional<ServicesSettings> Parse(const std::string& text, std::string& error);
};

}  // namespace services
