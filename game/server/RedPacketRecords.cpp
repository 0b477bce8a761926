/*
 * Fills both grant records straight from the reply object, one member at a time by its JSON name;
 * the rmb amounts belong to the first record and awardFlag to the second.
 */
#include "game/server/RedPacketRecords.h"

#include "game/server/RecordReader.h"

void AddRedPacketToUser::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "coinAmount", coinAmount);
  RecordReader::Member(j, "coinFreeze", coinFreeze);
  RecordReader::Member(j, "coinAmountRmb", coinAmountRmb);
  RecordReader::Member(j, "coinFreezeRmb", coinFreezeRmb);
}

void AddRedPacketToUserWithVerification::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "coinAmount", coinAmount);
  RecordReader::Member(j, "coinFreeze", coinFreeze);
  RecordReader::Member(j, "awardFlag", awardFlag);
}
