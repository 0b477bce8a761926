/*
 * Copies account and withdrawal replies out of parsed JSON, one RecordReader::Member call per
 * field, with the key spelled like the field. NetworkManager fills these records from the reply's
 * records and takes the values for the player record and the screens from them. The keys are the
 * same ones the Fields templates in the header list, so renaming a field means changing both
 * places.
 */
#include "game/server/AccountRecords.h"

#include "game/server/RecordReader.h"

void UserAccountInfo::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "cashWithdraw", cashWithdraw);
  RecordReader::Member(j, "cashWithdrawFreeze", cashWithdrawFreeze);
  RecordReader::Member(j, "cashTotal", cashTotal);
  RecordReader::Member(j, "coinTotal", coinTotal);
  RecordReader::Member(j, "coinFreezeYesterday", coinFreezeYesterday);
  RecordReader::Member(j, "coinFreezeToday", coinFreezeToday);
  // ReadUserAccountInfo copies this amount, not cashTotal, into the player's userAmount.
  RecordReader::Member(j, "cashWithdrawAvailable", cashWithdrawAvailable);
  RecordReader::Member(j, "coinFreezeYesterdayRmb", coinFreezeYesterdayRmb);
  RecordReader::Member(j, "coinFreezeTodayRmb", coinFreezeTodayRmb);
}

void WithdrawRecords::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "withdrawCode", withdrawCode);
  RecordReader::Member(j, "withdrawName", withdrawName);
  RecordReader::Member(j, "withdrawAmount", withdrawAmount);
  RecordReader::Member(j, "withdrawConditionName", withdrawConditionName);
  RecordReader::Member(j, "dayLimit", dayLimit);
  RecordReader::Member(j, "lifeLimit", lifeLimit);
  // In the tier list a value read here does not last: ReadWithdrawDic overwrites it with the
  // tier's 1-based position.
  RecordReader::Member(j, "sequence", sequence);
}

void Record::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "bizDate", bizDate);
  RecordReader::Member(j, "cashAmount", cashAmount);
  RecordReader::Member(j, "transferStatusDesc", transferStatusDesc);
  RecordReader::Member(j, "remark", remark);
  RecordReader::Member(j, "dateTimes", dateTimes);
}

void Withdrawals::Read(const nlohmann::json& j) {
  // The one nested member: a JSON list that becomes a vector of Record.
  RecordReader::Member(j, "records", records);
  RecordReader::Member(j, "size", size);
  RecordReader::Member(j, "current", current);
  RecordReader::Member(j, "pages", pages);
  RecordReader::Member(j, "total", total);
}

void WithdrawTimes::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "dayTimes", dayTimes);
  RecordReader::Member(j, "lifeTimes", lifeTimes);
}

void GetCaptchaValue::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "captchaValue", captchaValue);
  // Only 1 makes ReadCaptchaValue open the captcha; any other value goes straight to
  // RetryToWithdraw.
  RecordReader::Member(j, "needCheck", needCheck);
}

void WithdrawPlayList::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "userName", userName);
  RecordReader::Member(j, "cashAmount", cashAmount);
}
