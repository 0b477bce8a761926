// The three documents of the player record as the server stores them (contents 1, 2 and 3),
// and the wrappers they travel in. Members are the JSON member names, written in this order.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// Document 1, the lifetime values (wrapper member "userSave"). A member the stored document
// lacks keeps the initial value given here (userFirstLoginTime: the device's now when made).
struct userSaveNetWork {
  userSaveNetWork();

  std::string userUniqueID;
  int32_t curLevel = 0, curLevel_Copy = 0;
  // Received achievement steps, comma-separated; "" when the document has none.
  std::string achieveList;
  int32_t checkinDays = 0, curContinuousLoginNum = 0, maxContinuousLoginNum = 0,
          totalWatchVideo = 0, fristShowAdFree = 0;
  int64_t cid = 0;
  int32_t totalInterstitialNum = 0, rewardEcpmUploadTimes = 0, nativeEcpmUploadTimes = 0,
          bannerEcpmUploadTimes = 0, intersEcpmUploadTimes = 0, intersPageEcpmUploadTimes = 0,
          splashEcpmUploadTimes = 0, musicState = 0, soundState = 0, vibratorState = 0,
          totalPacketGetSucceedNum = 0, userWithdrawFrequency = 0, userRewardClickNum = 0;
  std::string ecpmValue;
  bool hasUploadEcpmvalue = false;
  double userLtvValue = 0, userCurLogLtv = 0, userCurLogLtv2 = 0;
  int32_t userIPURewardNum = 0;
  std::string userEcpmLastThree;
  std::string userLastLoginDay = "2021-08-25";
  int32_t totalPiggyGetNum = 0, totalAchieveGetNum = 0, totalTaskGetNum = 0, ecpmMore5 = 0,
          ecpmMore6 = 0, ecpmMore10 = 0, ecpmMore15 = 0, ecpmMore20 = 0, ecpmMore30 = 0,
          ecpmMoreConfig = 0, ecpmMoreConfig2 = 0;
  double ipuEcpmMN = 0, ipuEcpmAB = 0;
  int32_t rewardEcpm_AB1 = 0, rewardEcpm_AB2 = 0, rewardEcpm_AB3 = 0, rewardEcpm_AB4 = 0,
          rewardEcpm_AB5 = 0, rewardEcpm_AB6 = 0, rewardEcpm_AB7 = 0, rewardEcpm_AB8 = 0,
          rewardEcpm_AB9 = 0, rewardEcpm_AB10 = 0;
  std::string userFirstLoginTime;
  float userGrendTotalLoginTime = 0, curLogGrendTotalLoginTime = 0;
  int32_t totalSkipLevelNum = 0;
  std::string userBirthday, buff2Levels, appState;
  int32_t activationNeedTimes = -1;
  bool isBlackListUser = false;
  std::string blockExpirationTime = "2021/12/14 00:00:00";
  std::string preAdInstanceID;
  int32_t adInstanceIDEqualsTimes = 0;
  std::string userKeyBehavoirNums;
  bool userKeyBehavoirCompleted = false;

  nlohmann::ordered_json ToJson() const;
  // Reads the members the object holds; throws RecordReader::Unreadable on a wrong kind.
  void Read(const nlohmann::json& j);
};

// Document 2, the values of the current day (wrapper member "data").
struct userTemporayData {
  int32_t todayWatchVideo = 0, todayCheckIn = 0, todayPassLevelNum = 0;
  std::string todayTaskRecievedList = "0,0,0,0,0,0";
  std::string userLastLoginDay = "2021-08-25";
  int32_t todaySkipLevelNum = 0, todayUserMaxPairedNum = 0, todayRewardClickNum = 0;
  double todayTotalEcpm = 0;

  nlohmann::ordered_json ToJson() const;
  void Read(const nlohmann::json& j);
};

// Document 3, the copy of the level reached (wrapper member "levelData").
struct JustUserLevel {
  int32_t curLevel_Copy2 = 0;

  nlohmann::ordered_json ToJson() const;
  void Read(const nlohmann::json& j);
};

// The wrappers, as read back from content1, content2 and content3.
struct userInfoContent {
  userSaveNetWork userSave;
  void Read(const nlohmann::json& j);
};
struct userInfoContent2 {
  userTemporayData data;
  void Read(const nlohmann::json& j);
};
struct userInfoContent3 {
  JustUserLevel levelData;
  void Read(const nlohmann::json& j);
};
