// Reply records of the account, the withdrawal tiers, history, times, captcha and notices.
// Members are the JSON member names.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/util/JsonFields.h"

// "/account/info": cash in yuan, coupons as counts, piggy-bank amounts.
struct UserAccountInfo {
  float cashWithdraw = 0, cashWithdrawFreeze = 0, cashTotal = 0;
  int32_t coinTotal = 0;
  float coinFreezeYesterday = 0, coinFreezeToday = 0, cashWithdrawAvailable = 0;
  float coinFreezeYesterdayRmb = 0, coinFreezeTodayRmb = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("cashWithdraw", self.cashWithdraw);
    field("cashWithdrawFreeze", self.cashWithdrawFreeze);
    field("cashTotal", self.cashTotal);
    field("coinTotal", self.coinTotal);
    field("coinFreezeYesterday", self.coinFreezeYesterday);
    field("coinFreezeToday", self.coinFreezeToday);
    field("cashWithdrawAvailable", self.cashWithdrawAvailable);
    field("coinFreezeYesterdayRmb", self.coinFreezeYesterdayRmb);
    field("coinFreezeTodayRmb", self.coinFreezeTodayRmb);
  }
};

// One withdrawal tier of "/account/withdraw/dictionary"; sequence is set by the client.
struct WithdrawRecords {
  std::string withdrawCode, withdrawName;
  float withdrawAmount = 0;
  std::string withdrawConditionName;
  int32_t dayLimit = 0, lifeLimit = 0, sequence = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("withdrawCode", self.withdrawCode);
    field("withdrawName", self.withdrawName);
    field("withdrawAmount", self.withdrawAmount);
    field("withdrawConditionName", self.withdrawConditionName);
    field("dayLimit", self.dayLimit);
    field("lifeLimit", self.lifeLimit);
    field("sequence", self.sequence);
  }
};

// One row of the withdrawal history.
struct Record {
  std::string bizDate;
  float cashAmount = 0;
  std::string transferStatusDesc, remark, dateTimes;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("bizDate", self.bizDate);
    field("cashAmount", self.cashAmount);
    field("transferStatusDesc", self.transferStatusDesc);
    field("remark", self.remark);
    field("dateTimes", self.dateTimes);
  }
};

// A page of "/account/withdraw/list".
struct Withdrawals {
  std::vector<Record> records;
  int32_t size = 0, current = 0, pages = 0, total = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("records", self.records);
    field("size", self.size);
    field("current", self.current);
    field("pages", self.pages);
    field("total", self.total);
  }
};

// "/account/withdraw/times": withdrawals of the tier left today and in the lifetime.
struct WithdrawTimes {
  int32_t dayTimes = 0, lifeTimes = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("dayTimes", self.dayTimes);
    field("lifeTimes", self.lifeTimes);
  }
};

// "/user/getCaptchaValue".
struct GetCaptchaValue {
  std::string captchaValue;
  int32_t needCheck = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("captchaValue", self.captchaValue);
    field("needCheck", self.needCheck);
  }
};

// One notice of "/account/withdraw/playList".
struct WithdrawPlayList {
  std::string userName;
  float cashAmount = 0;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("userName", self.userName);
    field("cashAmount", self.cashAmount);
  }
};
