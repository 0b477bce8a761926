/*
 * Checks the JSON text in which the player record is stored, in both directions, and how a record
 * reader accepts or refuses values. The writing tests set fields on the record, take its text and
 * parse it again, so keys, order and value forms are checked as they leave the program. The
 * reading tests hand documents to the record and look at what changed in it, in UserData::inst and
 * in the NetworkManager's stored copy. The last test uses no player record: it feeds a table of
 * JSON values straight to RecordReader.
 */
#include <gtest/gtest.h>

#include "ApiFixture.h"
#include "game/server/RecordReader.h"
#include "game/server/UserContentRecords.h"

namespace {

using server_test::ApiFixture;
using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// Adds nothing to ApiFixture; it only gives these tests a suite name of their own.
class PlayerDocumentsTest : public ApiFixture {};

TEST_F(PlayerDocumentsTest, AFreshRecordWritesItsInitialValuesInTheGivenOrder) {
  // Set by hand because the list below expects the document to carry this id as its "cid".
  UserData::inst->cid = int64_t{1};
  // The ordered JSON type keeps keys as they stand in the text. The plain Json type sorts them by
  // name, which would hide a change of order.
  const OJson doc1 = OJson::parse(record->UserContentsText());
  ASSERT_EQ(doc1.size(), 1u);
  const OJson& save = doc1.at("userSave");
  // A list of pairs rather than a JSON object, so the position of an entry is part of what is
  // expected. A member added to the document needs its entry at the same place here, and both
  // counts of 68 below raised.
  const std::vector<std::pair<std::string, Json>> expected = {
      {"userUniqueID", ""},
      {"curLevel", 1},
      {"curLevel_Copy", 1},
      {"achieveList", "0,0,0,0,0,0"},
      {"checkinDays", 0},
      {"curContinuousLoginNum", 1},
      {"maxContinuousLoginNum", 1},
      {"totalWatchVideo", 0},
      {"fristShowAdFree", 0},
      {"cid", 1},
      {"totalInterstitialNum", 0},
      {"rewardEcpmUploadTimes", 0},
      {"nativeEcpmUploadTimes", 0},
      {"bannerEcpmUploadTimes", 0},
      {"intersEcpmUploadTimes", 0},
      {"intersPageEcpmUploadTimes", 0},
      {"splashEcpmUploadTimes", 0},
      {"musicState", 1},
      {"soundState", 1},
      {"vibratorState", 1},
      {"totalPacketGetSucceedNum", 0},
      {"userWithdrawFrequency", 0},
      {"userRewardClickNum", 0},
      {"ecpmValue", ""},
      {"hasUploadEcpmvalue", false},
      {"userLtvValue", 0},
      {"userCurLogLtv", 0},
      {"userCurLogLtv2", 0},
      {"userIPURewardNum", 0},
      {"userEcpmLastThree", ""},
      {"userLastLoginDay", "2021-08-25"},
      {"totalPiggyGetNum", 0},
      {"totalAchieveGetNum", 0},
      {"totalTaskGetNum", 0},
      {"ecpmMore5", 0},
      {"ecpmMore6", 0},
      {"ecpmMore10", 0},
      {"ecpmMore15", 0},
      {"ecpmMore20", 0},
      {"ecpmMore30", 0},
      {"ecpmMoreConfig", 0},
      {"ecpmMoreConfig2", 0},
      {"ipuEcpmMN", 0},
      {"ipuEcpmAB", 0},
      {"rewardEcpm_AB1", 0},
      {"rewardEcpm_AB2", 0},
      {"rewardEcpm_AB3", 0},
      {"rewardEcpm_AB4", 0},
      {"rewardEcpm_AB5", 0},
      {"rewardEcpm_AB6", 0},
      {"rewardEcpm_AB7", 0},
      {"rewardEcpm_AB8", 0},
      {"rewardEcpm_AB9", 0},
      {"rewardEcpm_AB10", 0},
      {"userFirstLoginTime", record->userFirstLoginTime},
      {"userGrendTotalLoginTime", 0},
      {"curLogGrendTotalLoginTime", 0},
      {"totalSkipLevelNum", 0},
      {"userBirthday", ""},
      {"buff2Levels", ""},
      {"appState", ""},
      {"activationNeedTimes", -1},
      {"isBlackListUser", false},
      {"blockExpirationTime", "2021/12/14 00:00:00"},
      {"preAdInstanceID", ""},
      {"adInstanceIDEqualsTimes", 0},
      {"userKeyBehavoirNums", ""},
      {"userKeyBehavoirCompleted", false}};
  // Both sizes are asserted before the loop because it walks the two lists with one index; a
  // longer document would otherwise read past the end of expected.
  ASSERT_EQ(save.size(), 68u);
  ASSERT_EQ(expected.size(), 68u);
  size_t i = 0;
  for (auto it = save.begin(); it != save.end(); ++it, ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(it.key(), expected[i].first);
    // The value is converted to plain Json to compare the two types. Numbers compare by value, so
    // 0 here also matches a written 0.0, while false does not match 0.
    EXPECT_EQ(Json(*it), expected[i].second);
  }
  // The list above takes the login time from the record itself, so this is the only check on its
  // form: 10 characters of date, a space and 8 of time make 19.
  EXPECT_EQ(record->userFirstLoginTime.size(), 19u);  // "yyyy-MM-dd HH:mm:ss"

  // Compared as raw text, which also fixes the key order and the written form of numbers, such as
  // 0.0 for todayTotalEcpm.
  EXPECT_EQ(record->TemporaryText(),
            R"({"data":{"todayWatchVideo":0,"todayCheckIn":0,"todayPassLevelNum":0,)"
            R"("todayTaskRecievedList":"0,0,0,0,0,0","userLastLoginDay":"2021-08-25",)"
            R"("todaySkipLevelNum":0,"todayUserMaxPairedNum":0,"todayRewardClickNum":0,)"
            R"("todayTotalEcpm":0.0}})");
  EXPECT_EQ(record->UserLevelText(), R"({"levelData":{"curLevel_Copy2":1}})");
}

TEST_F(PlayerDocumentsTest, TheDocumentsCarryTheRecordUnderTheirOwnNames) {
  // Each value set here differs from the one a fresh record writes, so a member that was not
  // carried over would show.
  record->hasFristShowAdFree = true;
  record->checkInDays = 4;
  record->userGrendTotalLoginTime = 0.1f;
  record->isTodayCheck = true;
  record->todayPassLevels = {3, 4};
  record->curTaskRecievedList = "1,1,0,0,0,0";
  record->SetcurAchieveCarriedOutList("2,0,0,0,0,0");
  const Json save = Json::parse(record->UserContentsText())["userSave"];
  EXPECT_EQ(save["fristShowAdFree"], 1);
  EXPECT_EQ(save["checkinDays"], 4);
  EXPECT_EQ(save["achieveList"], "2,0,0,0,0,0");
  // Compared as text because 0.1f widened to a double would print as 0.10000000149011612; the
  // document must hold the short form of the float.
  EXPECT_EQ(save["userGrendTotalLoginTime"].dump(), "0.1");
  const Json day = Json::parse(record->TemporaryText())["data"];
  EXPECT_EQ(day["todayCheckIn"], 1);
  // Only the number of passed levels is written, not which ones: {3, 4} becomes 2.
  EXPECT_EQ(day["todayPassLevelNum"], 2);
  EXPECT_EQ(day["todayTaskRecievedList"], "1,1,0,0,0,0");
}

// On the same day the count of levels passed carries on; a count that no day can hold (a
// damaged document) is cut instead of filling the memory.
TEST_F(PlayerDocumentsTest, TodaysPassedLevelsCarryOnWithinWhatADayCanHold) {
  struct Case {
    int64_t stored;
    size_t kept;
  };
  const Case cases[] = {
      {3, 3},
      {-5, 0},
      {2000000000, UserDataStorage::kMaxPassLevelsPerDay},
      {UserDataStorage::kMaxPassLevelsPerDay, UserDataStorage::kMaxPassLevelsPerDay}};
  // All cases go through one record, so each document must replace the count left by the one
  // before: after 3 levels, the stored -5 leaves 0, not 3.
  for (const Case& c : cases) {
    const Json doc = {
        {"data",
         {{"todayPassLevelNum", c.stored}, {"userLastLoginDay", UserDataStorage::ServerDay()}}}};
    ASSERT_TRUE(record->ApplyTemporary(doc.dump())) << c.stored;
    EXPECT_EQ(record->todayPassLevels.size(), c.kept) << c.stored;
  }
}

TEST_F(PlayerDocumentsTest, ReadingDocumentOneCopiesAllButItsWrittenOnlyMembers) {
  // These three values differ from both the initial ones and those in the document, so a member
  // that is kept can be told from one copied or reset: curLevel_Copy must stay 7, neither 30 nor
  // 1.
  record->curLevel_Copy = 7;
  record->totalInterstitialNum = 5;
  record->userLastLoginDay = "2026-01-01";
  const std::string text =
      R"({"userSave":{"curLevel":12,"curLevel_Copy":30,"totalInterstitialNum":40,)"
      R"("userLastLoginDay":"2020-01-01","musicState":0,"soundState":0,"cid":0,)"
      R"("fristShowAdFree":1,"achieveList":"3,1,0,0,0,0","userLtvValue":"1.25"}})";
  ASSERT_TRUE(record->ApplyUserSave(text));
  EXPECT_EQ(record->curLevel, 12);
  EXPECT_EQ(record->curLevel_Copy, 7);
  EXPECT_EQ(record->totalInterstitialNum, 5);
  EXPECT_EQ(record->userLastLoginDay, "2026-01-01");
  EXPECT_TRUE(record->hasFristShowAdFree);
  EXPECT_EQ(record->curAchieveCarriedOutList(), "3,1,0,0,0,0");
  EXPECT_EQ(record->userLtvValue.ToString(), "1.25");  // a number sent as text is still read
  EXPECT_EQ(record->musicState, 0);
  // Reading the document also passes the sound settings on to UserData::inst, not just to the
  // record.
  EXPECT_EQ(UserData::inst->musicState, 0);
  EXPECT_EQ(UserData::inst->soundState, 0);
  // A stored customer id of 0 means an account whose id has not arrived.
  EXPECT_EQ(UserData::inst->cid, 1);
  ASSERT_TRUE(NetworkManager::inst->userContent1.has_value());
  EXPECT_EQ(NetworkManager::inst->userContent1->userSave.curLevel, 12);

  // Members the document lacks take their initial values.
  ASSERT_TRUE(record->ApplyUserSave(R"({"userSave":{"cid":100009}})"));
  EXPECT_EQ(UserData::inst->cid, 100009);
  // The 12 read before does not survive, and the value taken is 0, not the 1 that a fresh record
  // writes for curLevel.
  EXPECT_EQ(record->curLevel, 0);
  EXPECT_EQ(record->activationNeedTimes, -1);
  EXPECT_EQ(record->blockExpirationTime, "2021/12/14 00:00:00");
  EXPECT_FALSE(record->hasFristShowAdFree);
  EXPECT_EQ(record->curAchieveCarriedOutList(), "3,1,0,0,0,0");  // no list: kept
}

TEST_F(PlayerDocumentsTest, RecordsTakeNumbersAsTextButRefuseMembersOfAnotherKind) {
  struct Case {
    const char* name;
    Json records;
    bool readable;
  };
  // A float's largest value is about 3.40282347e38, and the next power of two, 2^128, lies about
  // 2e31 above it. Halfway is near 3.40282357e38: 3.4028235e38 is below that and rounds back to
  // the largest float, while 3.4028236e38 is above it and is refused. The large count, 1LL << 40,
  // is 1099511627776, far beyond 32 bits.
  const Case cases[] = {
      {"plain", Json{{"coinTotal", 5}, {"cashWithdrawAvailable", 0.5}}, true},
      {"numbers as text", Json{{"coinTotal", "5"}, {"cashWithdrawAvailable", "0.5"}}, true},
      {"as JSON text", R"({"coinTotal":5})", true},
      {"null members", Json{{"coinTotal", nullptr}}, true},
      {"a fraction for a count", Json{{"coinTotal", 5.5}}, false},
      {"a count too large", Json{{"coinTotal", 1LL << 40}}, false},
      {"an amount beyond a float", Json{{"cashWithdrawAvailable", 1e39}}, false},
      // The largest float as written in its shortest form, a little above it: still the float.
      {"the largest float, written",
       Json{{"coinTotal", 5}, {"cashWithdrawAvailable", 3.4028235e38}}, true},
      {"past halfway to the next power",
       Json{{"coinTotal", 5}, {"cashWithdrawAvailable", "3.4028236e38"}}, false},
      {"an amount beyond a float as text", Json{{"cashWithdrawAvailable", "-4e38"}}, false},
      {"a list for a count", Json{{"coinTotal", Json::array()}}, false},
      {"a list for the record", Json::array(), false},
      {"text that is no record", "coins", false},
      {"null", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto account = RecordReader::Read<UserAccountInfo>(c.records);
    EXPECT_EQ(account.has_value(), c.readable);
    // The order of these conditions matters: indexing a const JSON object by a key it lacks is not
    // allowed. A readable case given as an object must therefore name coinTotal, and if it is a
    // number it must be 5.
    if (account && c.records.is_object() && c.records["coinTotal"].is_number())
      EXPECT_EQ(account->coinTotal, 5);
  }
}

}  // namespace
