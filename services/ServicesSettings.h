// The part of data/settings.json that the stand-in services read, with the economy's tiers.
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

struct ServicesSettings {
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

  const WithdrawTier* FindTier(const std::string& code) const;

  // Reads and checks the file; on failure returns nullopt and puts the reason in error.
  static std::optional<ServicesSettings> Load(const std::string& path, std::string& error);
  static std::optional<ServicesSettings> Parse(const std::string& text, std::string& error);
};

}  // namespace services
