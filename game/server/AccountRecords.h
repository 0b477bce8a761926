// Reply records of the account, the withdrawal tiers, history, times, captcha and notices.
// Members are the JSON member names.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// "/account/info": cash in yuan, coupons as counts, piggy-bank amounts.
struct UserAccountInfo {
  float cashWithdraw = 0, cashWithdrawFreeze = 0, cashTotal = 0;
  int32_t coinTotal = 0;
  float coinFreezeYesterday = 0, coinFreezeToday = 0, cashWithdrawAvailable = 0;
  float coinFreezeYesterdayRmb = 0, coinFreezeTodayRmb = 0;
  void Read(const nlohmann::json& j);
};

// One withdrawal tier of "/account/withdraw/dictionary"; sequence is set by the client.
struct WithdrawRecords {
  std::string withdrawCode, withdrawName;
  float withdrawAmount = 0;
  std::string withdrawConditionName;
  int32_t dayLimit = 0, lifeLimit = 0, sequence = 0;
  void Read(const nlohmann::json& j);
};

// One row of the withdrawal history.
struct Record {
  std::string bizDate;
  float cashAmount = 0;
  std::string transferStatusDesc, remark, dateTimes;
  void Read(const nlohmann::json& j);
};

// A page of "/account/withdraw/list".
struct Withdrawals {
  std::vector<Record> records;
  int32_t size = 0, current = 0, pages = 0, total = 0;
  void Read(const nlohmann::json& j);
};

// "/account/withdraw/times": withdrawals of the tier left today and in the lifetime.
struct WithdrawTimes {
  int32_t dayTimes = 0, lifeTimes = 0;
  void Read(const nlohmann::json& j);
};

// "/user/getCaptchaValue".
struct GetCaptchaValue {
  std::string captchaValue;
  int32_t needCheck = 0;
  void Read(const nlohmann::json& j);
};

// One notice of "/account/withdraw/playList".
struct WithdrawPlayList {
  std::string userName;
  float cashAmount = 0;
  void Read(const nlohmann::json& j);
};
