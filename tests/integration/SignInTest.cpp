#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SignInFixture.h"

namespace {

using integration::SignInFixture;

nlohmann::json Parse(const std::string& text) {
  return nlohmann::json::parse(text, nullptr, false);
}

TEST_F(SignInFixture, FullSignInLoadFillsTheRecordAndASecondDeviceReadsTheSameDocuments) {
  StartGame();
  ASSERT_EQ(UserData::inst->cid, 0);
  ASSERT_TRUE(SignIn("player-1", "小明"));

  // Four replies, all applied.
  EXPECT_EQ(net_->loadOkNum, 4);
  EXPECT_EQ(net_->errorNum, 0);
  // The record filled from the user info, the account and the tiers.
  ASSERT_TRUE(net_->userInfo.has_value());
  EXPECT_EQ(record_->userName, "小明");
  EXPECT_FALSE(record_->userID.empty());
  EXPECT_EQ(record_->userID, net_->userInfo->invitationCode);
  EXPECT_EQ(UserData::inst->userOpenID.get(), net_->userInfo->openId);
  EXPECT_EQ(UserData::inst->userOpenID->size(), 28u);
  EXPECT_EQ(record_->userCoinsNum, 0);
  ASSERT_TRUE(net_->withdrawDic.has_value());
  ASSERT_EQ(net_->withdrawDic->size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ((*net_->withdrawDic)[i].sequence, int32_t(i + 1));
  // No stored contents: a new player, with today's server day.
  EXPECT_TRUE(record_->isNewUser);
  EXPECT_EQ(UserData::inst->cid, 1);
  EXPECT_EQ(record_->userLastLoginDay, "2026-06-15");
  {
    // Document 1 went up with the initial values and cid 1, document 2 with today's date.
    auto fresh = ServerContents();
    ASSERT_TRUE(fresh.has_value());
    const nlohmann::json save = Parse(fresh->content1)["userSave"];
    EXPECT_EQ(save["cid"], 1);
    EXPECT_EQ(save["curLevel"], 1);
    EXPECT_EQ(save["musicState"], 1);
    EXPECT_EQ(save["activationNeedTimes"], -1);
    // Sent before document 2 set the day: its own copy of the day, never read back, is the
    // initial one.
    EXPECT_EQ(save["userLastLoginDay"], "2021-08-25");
    EXPECT_EQ(Parse(fresh->content2)["data"]["userLastLoginDay"], "2026-06-15");
    EXPECT_EQ(fresh->content3, "");
  }

  // Play on: a level won (documents 3 and 1), the music switched off, a day value saved.
  levels_->curLevel = 1;
  levels_->SetToNextLevel();
  record_->musicState = 0;
  record_->SaveUserContentsToNetwork();
  record_->todaySkipLevelNum = 1;
  record_->SaveTemporaryToServer();
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  const std::string doc1 = record_->UserContentsText();
  const std::string doc2 = record_->TemporaryText();
  const std::string doc3 = record_->UserLevelText();
  EXPECT_EQ(Parse(doc1)["userSave"]["cid"], 1);
  EXPECT_EQ(Parse(doc1)["userSave"]["curLevel"], 2);
  EXPECT_EQ(Parse(doc2)["data"]["todayPassLevelNum"], 1);
  EXPECT_EQ(Parse(doc3), Parse(R"({"levelData":{"curLevel_Copy2":2}})"));
  auto stored = ServerContents();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->content1, doc1);
  EXPECT_EQ(stored->content2, doc2);
  EXPECT_EQ(stored->content3, doc3);
  const std::string firstLogin = record_->userFirstLoginTime;

  // A second device signs in with the same WeChat account and reads the same documents.
  StartGame();
  ASSERT_TRUE(SignIn("player-1", "小明"));
  EXPECT_EQ(net_->loadOkNum, 4);
  EXPECT_EQ(net_->errorNum, 0);
  ASSERT_TRUE(net_->userContent.has_value());
  EXPECT_EQ(net_->userContent->content1, doc1);
  EXPECT_EQ(net_->userContent->content2, doc2);
  EXPECT_EQ(net_->userContent->content3, doc3);
  EXPECT_FALSE(record_->isNewUser);
  EXPECT_EQ(record_->curLevel, 2);
  EXPECT_EQ(record_->curLevel_Copy2, 2);
  EXPECT_EQ(record_->musicState, 0);
  EXPECT_EQ(UserData::inst->musicState, 0);
  EXPECT_EQ(UserData::inst->cid, 1);
  EXPECT_EQ(record_->todayPassLevels, (std::vector<int32_t>{0}));
  EXPECT_EQ(record_->userFirstLoginTime, firstLogin);
  levels_->LoadCurLevel();
  EXPECT_EQ(levels_->curLevel, 2);
  // Everything read back that the record keeps: the same document 1 again, apart from the
  // members that are written but never read (curLevel_Copy).
  nlohmann::json again = Parse(record_->UserContentsText())["userSave"];
  nlohmann::json before = Parse(doc1)["userSave"];
  again.erase("curLevel_Copy");
  before.erase("curLevel_Copy");
  EXPECT_EQ(again, before);
  EXPECT_EQ(record_->TemporaryText(), doc2);
  EXPECT_EQ(record_->UserLevelText(), doc3);
}

TEST_F(SignInFixture, TheStoredDayDecidesBetweenTodaysValuesAndANewDay) {
  struct Case {
    const char* name;
    int dayOffset;  // server day of the second sign-in minus the stored day
    bool newDay;
    int32_t streak, maxStreak;
  };
  const Case cases[] = {
      {"same day", 0, false, 3, 3},
      {"stored day is yesterday", 1, true, 4, 4},
      {"stored day is two days back", 2, true, 1, 3},
      {"stored day is in the future", -1, false, 3, 3},
  };
  const long long day0 = now_.load();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string account = "day-player-" + std::to_string(n++);
    now_ = day0;
    StartGame();
    ASSERT_TRUE(SignIn(account));
    record_->curContinuousLoginNum = 3;
    record_->maxContinuousLoginNum = 3;
    record_->todayWatchVideo = 4;
    record_->todayPassLevels = {7, 8, 9};
    record_->curTaskRecievedList = "1,0,1,0,0,0";
    record_->isTodayCheck = true;
    record_->todaySkipLevelNum = 2;
    record_->todayRewardClickNum = 5;
    record_->todayTotalEcpm = 12.5;
    record_->SaveUserContentsToNetwork();
    record_->SaveTemporaryToServer();
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));

    now_ = day0 + c.dayOffset * 86400LL;
    StartGame();
    ASSERT_TRUE(SignIn(account));
    EXPECT_EQ(net_->loadOkNum, 4);
    EXPECT_EQ(net_->errorNum, 0);
    EXPECT_EQ(record_->curContinuousLoginNum, c.streak);
    EXPECT_EQ(record_->maxContinuousLoginNum, c.maxStreak);
    auto stored = ServerContents();
    ASSERT_TRUE(stored.has_value());
    const nlohmann::json day = Parse(stored->content2)["data"];
    const nlohmann::json life = Parse(stored->content1)["userSave"];
    if (c.newDay) {
      const std::string today = UserDataStorage::ServerDay();
      EXPECT_EQ(record_->userLastLoginDay, today);
      EXPECT_EQ(record_->todayWatchVideo, 0);
      EXPECT_TRUE(record_->todayPassLevels.empty());
      EXPECT_EQ(record_->curTaskRecievedList, "0,0,0,0,0,0");
      EXPECT_FALSE(record_->isTodayCheck);
      EXPECT_EQ(record_->todaySkipLevelNum, 0);
      EXPECT_EQ(record_->todayRewardClickNum, 0);
      EXPECT_EQ(record_->todayTotalEcpm, 0);
      // Both documents went back to the server.
      EXPECT_EQ(day["userLastLoginDay"], today);
      EXPECT_EQ(day["todayWatchVideo"], 0);
      EXPECT_EQ(life["curContinuousLoginNum"], c.streak);
      EXPECT_EQ(life["maxContinuousLoginNum"], c.maxStreak);
    } else {
      EXPECT_EQ(record_->userLastLoginDay, "2026-06-15");
      EXPECT_EQ(record_->todayWatchVideo, 4);
      // Only the count of today's levels survives.
      EXPECT_EQ(record_->todayPassLevels, (std::vector<int32_t>{0, 1, 2}));
      EXPECT_EQ(record_->curTaskRecievedList, "1,0,1,0,0,0");
      EXPECT_TRUE(record_->isTodayCheck);
      EXPECT_EQ(record_->todaySkipLevelNum, 2);
      EXPECT_EQ(record_->todayRewardClickNum, 5);
      EXPECT_EQ(record_->todayTotalEcpm, 12.5);
      EXPECT_EQ(day["userLastLoginDay"], "2026-06-15");
      EXPECT_EQ(day["todayPassLevelNum"], 3);
    }
  }
}

TEST_F(SignInFixture, AHigherLevelInDocumentThreeWinsAndAnEmptyAchievementListKeepsItsStart) {
  StartGame();
  ASSERT_TRUE(SignIn("level-player"));
  nlohmann::ordered_json doc1 = nlohmann::ordered_json::parse(record_->UserContentsText());
  doc1["userSave"]["curLevel"] = 5;
  doc1["userSave"]["achieveList"] = "";
  ASSERT_TRUE(Store(1, doc1.dump()));
  ASSERT_TRUE(Store(3, R"({"levelData":{"curLevel_Copy2":9}})"));

  StartGame();
  ASSERT_TRUE(SignIn("level-player"));
  EXPECT_EQ(net_->loadOkNum, 4);
  EXPECT_EQ(record_->curLevel, 5);
  EXPECT_EQ(record_->curLevel_Copy2, 9);
  EXPECT_EQ(record_->curAchieveCarriedOutList(), "0,0,0,0,0,0");
  levels_->LoadCurLevel();
  EXPECT_EQ(levels_->curLevel, 9);
}

TEST_F(SignInFixture, QuickSavesOfOneDocumentLeaveTheNewestOnTheServer) {
  StartGame();
  ASSERT_TRUE(SignIn("saver"));
  for (int32_t n = 1; n <= 3; ++n) {
    record_->totalPiggyGetNum = n;
    record_->SaveUserContentsToNetwork();
  }
  // One request on its way; the newest waits behind it.
  EXPECT_EQ(app_->Routines().Count(net_), 1u);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  auto stored = ServerContents();
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->content1, record_->UserContentsText());
  EXPECT_EQ(Parse(stored->content1)["userSave"]["totalPiggyGetNum"], 3);
}

TEST_F(SignInFixture, AVideoPacketTheServerRefusesIsSentThreeTimesThenTheHintShows) {
  StartGame();
  ASSERT_TRUE(SignIn("video-player"));
  // A verification id whose signature does not check: the services answer awardFlag false.
  net_->AddRedPacketToUserV2(300,
                             "rv1:unit:10:1750000000:0123456789abcdef:" + std::string(64, '0'));
  ASSERT_TRUE(StepUntil([&] { return net_->retryTimes == 3; }, 20));
  EXPECT_EQ(UITextHint::inst->topTxt, "");
  ASSERT_TRUE(StepUntil([&] { return UITextHint::inst->topTxt == "网络异常,请稍后重试!"; }, 20));
  EXPECT_TRUE(Idle());
  EXPECT_EQ(record_->totalPacketGetSucceedNum, 0);
  EXPECT_GE(app_->Time(), 8.f);  // two waits of 4 s between the three sends
}

}  // namespace
