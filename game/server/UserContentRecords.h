// The three documents of the player record as the server stores them (contents 1, 2 and 3),
// and the wrappers they travel in. Members are the JSON member names, written in this order.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "game/util/Decimal.h"
#include "game/util/JsonFields.h"

// Document 1, the lifetime values (wrapper member "userSave"). A member the stored document
// lacks keeps the initial value given here (userFirstLoginTime: the device's now when made).
struct userSaveNetWork {
  // Runs before any stored member is read, so the stamp it sets is a fallback: a stored
  // userFirstLoginTime replaces it, while a missing or null one leaves the time of this read.
  userSaveNetWork();

  std::string userUniqueID;
  // The level is held three times: twice here and once more as curLevel_Copy2 in document 3, which
  // is saved separately and so can differ from these after a failed save.
  int32_t curLevel = 0, curLevel_Copy = 0;
  // Received achievement steps, comma-separated; "" when the document has none.
  std::string achieveList;
  int32_t checkinDays = 0, curContinuousLoginNum = 0, maxContinuousLoginNum = 0,
          totalWatchVideo = 0, fristShowAdFree = 0;
  // 64 bits wide, unlike the counters around it, so values above 2147483647 fit.
  int64_t cid = 0;
  int32_t totalInterstitialNum = 0, rewardEcpmUploadTimes = 0, nativeEcpmUploadTimes = 0,
          bannerEcpmUploadTimes = 0, intersEcpmUploadTimes = 0, intersPageEcpmUploadTimes = 0,
          splashEcpmUploadTimes = 0, musicState = 0, soundState = 0, vibratorState = 0,
          totalPacketGetSucceedNum = 0, userWithdrawFrequency = 0, userRewardClickNum = 0;
  std::string ecpmValue;
  bool hasUploadEcpmvalue = false;
  Decimal userLtvValue;
  Decimal userCurLogLtv, userCurLogLtv2;
  int32_t userIPURewardNum = 0;
  std::string userEcpmLastThree;
  // Dashes and no time of day, whereas blockExpirationTime uses slashes and a time. Compared as
  // text, two such values of the same year are decided by the fifth character alone, whatever the
  // month.
  std::string userLastLoginDay = "2021-08-25";
  int32_t totalPiggyGetNum = 0, totalAchieveGetNum = 0, totalTaskGetNum = 0, ecpmMore5 = 0,
          ecpmMore6 = 0, ecpmMore10 = 0, ecpmMore15 = 0, ecpmMore20 = 0, ecpmMore30 = 0,
          ecpmMoreConfig = 0, ecpmMoreConfig2 = 0;
  double ipuEcpmMN = 0, ipuEcpmAB = 0;
  int32_t rewardEcpm_AB1 = 0, rewardEcpm_AB2 = 0, rewardEcpm_AB3 = 0, rewardEcpm_AB4 = 0,
          rewardEcpm_AB5 = 0, rewardEcpm_AB6 = 0, rewardEcpm_AB7 = 0, rewardEcpm_AB8 = 0,
          rewardEcpm_AB9 = 0, rewardEcpm_AB10 = 0;
  std::string userFirstLoginTime;
  // Single precision: whole numbers are exact up to 16777216.
  float userGrendTotalLoginTime = 0, curLogGrendTotalLoginTime = 0;
  int32_t totalSkipLevelNum = 0;
  std::string userBirthday, buff2Levels, appState;
  // Starts at -1 rather than 0, so a document lacking this member reads differently from one that
  // stores 0.
  int32_t activationNeedTimes = -1;
  bool isBlackListUser = false;
  std::string blockExpirationTime = "2021/12/14 00:00:00";
  std::string preAdInstanceID;
  int32_t adInstanceIDEqualsTimes = 0;
  std::string userKeyBehavoirNums;
  bool userKeyBehavoirCompleted = false;

  // The conversion goes through Fields, and ordered_json keeps the members in the order listed
  // there; plain nlohmann::json would sort them by name.
  nlohmann::ordered_json ToJson() const { return *this; }
  // One list serves both directions: Self is deduced const when writing and non-const when
  // reading. A new member must be declared above and also listed here, or it lives in memory but
  // is never stored. The visitor is called once per member, so it is used as an lvalue and not
  // forwarded.
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("userUniqueID", self.userUniqueID);
    field("curLevel", self.curLevel);
    field("curLevel_Copy", self.curLevel_Copy);
    field("achieveList", self.achieveList);
    field("checkinDays", self.checkinDays);
    field("curContinuousLoginNum", self.curContinuousLoginNum);
    field("maxContinuousLoginNum", self.maxContinuousLoginNum);
    field("totalWatchVideo", self.totalWatchVideo);
    // The spelling is part of the stored format, as with userKeyBehavoirNums below. Under a
    // corrected name, documents already stored would read as lacking the member and fall back to
    // its initial value.
    field("fristShowAdFree", self.fristShowAdFree);
    field("cid", self.cid);
    field("totalInterstitialNum", self.totalInterstitialNum);
    field("rewardEcpmUploadTimes", self.rewardEcpmUploadTimes);
    field("nativeEcpmUploadTimes", self.nativeEcpmUploadTimes);
    field("bannerEcpmUploadTimes", self.bannerEcpmUploadTimes);
    field("intersEcpmUploadTimes", self.intersEcpmUploadTimes);
    field("intersPageEcpmUploadTimes", self.intersPageEcpmUploadTimes);
    field("splashEcpmUploadTimes", self.splashEcpmUploadTimes);
    field("musicState", self.musicState);
    field("soundState", self.soundState);
    field("vibratorState", self.vibratorState);
    field("totalPacketGetSucceedNum", self.totalPacketGetSucceedNum);
    field("userWithdrawFrequency", self.userWithdrawFrequency);
    field("userRewardClickNum", self.userRewardClickNum);
    field("ecpmValue", self.ecpmValue);
    // JSON names are case-sensitive: this one ends in a small "value", unlike ecpmValue just
    // before it.
    field("hasUploadEcpmvalue", self.hasUploadEcpmvalue);
    field("userLtvValue", self.userLtvValue);
    field("userCurLogLtv", self.userCurLogLtv);
    field("userCurLogLtv2", self.userCurLogLtv2);
    field("userIPURewardNum", self.userIPURewardNum);
    field("userEcpmLastThree", self.userEcpmLastThree);
    field("userLastLoginDay", self.userLastLoginDay);
    field("totalPiggyGetNum", self.totalPiggyGetNum);
    field("totalAchieveGetNum", self.totalAchieveGetNum);
    field("totalTaskGetNum", self.totalTaskGetNum);
    field("ecpmMore5", self.ecpmMore5);
    field("ecpmMore6", self.ecpmMore6);
    field("ecpmMore10", self.ecpmMore10);
    field("ecpmMore15", self.ecpmMore15);
    field("ecpmMore20", self.ecpmMore20);
    field("ecpmMore30", self.ecpmMore30);
    field("ecpmMoreConfig", self.ecpmMoreConfig);
    field("ecpmMoreConfig2", self.ecpmMoreConfig2);
    field("ipuEcpmMN", self.ipuEcpmMN);
    field("ipuEcpmAB", self.ipuEcpmAB);
    field("rewardEcpm_AB1", self.rewardEcpm_AB1);
    field("rewardEcpm_AB2", self.rewardEcpm_AB2);
    field("rewardEcpm_AB3", self.rewardEcpm_AB3);
    field("rewardEcpm_AB4", self.rewardEcpm_AB4);
    field("rewardEcpm_AB5", self.rewardEcpm_AB5);
    field("rewardEcpm_AB6", self.rewardEcpm_AB6);
    field("rewardEcpm_AB7", self.rewardEcpm_AB7);
    field("rewardEcpm_AB8", self.rewardEcpm_AB8);
    field("rewardEcpm_AB9", self.rewardEcpm_AB9);
    field("rewardEcpm_AB10", self.rewardEcpm_AB10);
    field("userFirstLoginTime", self.userFirstLoginTime);
    field("userGrendTotalLoginTime", self.userGrendTotalLoginTime);
    field("curLogGrendTotalLoginTime", self.curLogGrendTotalLoginTime);
    field("totalSkipLevelNum", self.totalSkipLevelNum);
    field("userBirthday", self.userBirthday);
    field("buff2Levels", self.buff2Levels);
    field("appState", self.appState);
    field("activationNeedTimes", self.activationNeedTimes);
    field("isBlackListUser", self.isBlackListUser);
    field("blockExpirationTime", self.blockExpirationTime);
    field("preAdInstanceID", self.preAdInstanceID);
    field("adInstanceIDEqualsTimes", self.adInstanceIDEqualsTimes);
    field("userKeyBehavoirNums", self.userKeyBehavoirNums);
    field("userKeyBehavoirCompleted", self.userKeyBehavoirCompleted);
  }
};

// Document 2, the values of the current day (wrapper member "data").
struct userTemporayData {
  int32_t todayWatchVideo = 0, todayCheckIn = 0, todayPassLevelNum = 0;
  // Six entries from the start, all 0, unlike achieveList in document 1, which starts empty.
  std::string todayTaskRecievedList = "0,0,0,0,0,0";
  // Same name and initial value as in document 1, but a separate copy: each document is saved on
  // its own, so the two days can differ.
  std::string userLastLoginDay = "2021-08-25";
  int32_t todaySkipLevelNum = 0, todayUserMaxPairedNum = 0, todayRewardClickNum = 0;
  double todayTotalEcpm = 0;

  nlohmann::ordered_json ToJson() const { return *this; }
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("todayWatchVideo", self.todayWatchVideo);
    field("todayCheckIn", self.todayCheckIn);
    field("todayPassLevelNum", self.todayPassLevelNum);
    // Also a stored spelling, to be kept as it is.
    field("todayTaskRecievedList", self.todayTaskRecievedList);
    field("userLastLoginDay", self.userLastLoginDay);
    field("todaySkipLevelNum", self.todaySkipLevelNum);
    field("todayUserMaxPairedNum", self.todayUserMaxPairedNum);
    field("todayRewardClickNum", self.todayRewardClickNum);
    field("todayTotalEcpm", self.todayTotalEcpm);
  }
};

// Document 3, the copy of the level reached (wrapper member "levelData").
struct JustUserLevel {
  int32_t curLevel_Copy2 = 0;

  // Gives the bare document: level 5 becomes {"curLevel_Copy2":5}. The levelData wrapper, which
  // userInfoContent3 demands on reading, has to be put around it outside this struct.
  nlohmann::ordered_json ToJson() const { return *this; }
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("curLevel_Copy2", self.curLevel_Copy2);
  }
};

// The wrappers, as read back from content1, content2 and content3: a wrapper without its
// document is unreadable.
struct userInfoContent {
  userSaveNetWork userSave;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    // Required covers only the presence of the document, not its members: {"userSave":{}} reads
    // with every initial value kept, {} alone is unreadable, and {"userSave":{"curLevel":"12"}}
    // gives level 12.
    field("userSave", JsonFields::Required{self.userSave});
  }
};
struct userInfoContent2 {
  userTemporayData data;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    // This wrapper's name is the plain "data", so content2 cannot be read through either of the
    // other wrappers, nor they through this one.
    field("data", JsonFields::Required{self.data});
  }
};
struct userInfoContent3 {
  JustUserLevel levelData;
  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    // Without this check a reply lacking levelData would pass as level 0, indistinguishable from a
    // stored 0.
    field("levelData", JsonFields::Required{self.levelData});
  }
};
