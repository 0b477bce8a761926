// The player record: progress, counters, switches and ad statistics, kept on the game server as
// three documents (lifetime values, today's values, the level copy), plus the profile and
// balance read for the current run. A component of the root object, reached through inst.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/util/Decimal.h"

struct userSaveNetWork;
struct userTemporayData;
struct UserContentInfoRecords;

class UserDataStorage : public engine::Component {
 public:
  // The root object's "load today's data" flag: document 2 of the stored contents is applied
  // only while it is set. It starts set and no code clears it.
  bool needLoadTempotatyData = true;

  static UserDataStorage* inst;

  UserDataStorage();

  void Awake() override;
  // Registers this record as the instance when none is set.
  void InitUserData();

  // Lifetime values, document 1.
  std::string userUniqueID;
  int32_t curLevel = 1;
  int32_t curLevel_Copy = 1;
  // Kept in document 3; the level to play is the larger of curLevel and this.
  int32_t curLevel_Copy2 = 1;
  int32_t totalWatchVideo = 0;
  int32_t totalInterstitialNum = 0;
  int32_t checkInDays = 0;
  int32_t curContinuousLoginNum = 1;
  int32_t maxContinuousLoginNum = 1;
  int32_t musicState = 1;
  int32_t soundState = 1;
  int32_t vibratorState = 1;
  int32_t totalPacketGetSucceedNum = 0;
  int32_t totalPiggyGetNum = 0;
  int32_t totalAchieveGetNum = 0;
  int32_t totalTaskGetNum = 0;
  bool hasFristShowAdFree = false;
  int32_t userWithdrawFrequency = 0;
  int32_t userRewardClickNum = 0;
  int32_t rewardEcpmUploadTimes = 0;
  int32_t nativeEcpmUploadTimes = 0;
  int32_t bannerEcpmUploadTimes = 0;
  int32_t intersEcpmUploadTimes = 0;
  int32_t intersPageEcpmUploadTimes = 0;
  int32_t splashEcpmUploadTimes = 0;
  std::string ecpmValue;
  bool hasUploadEcpmvalue = false;
  // Lifetime ad value in yuan: eCPM × 6.5 / 1000 summed over the paid rewarded videos.
  Decimal userLtvValue;
  // The highest lifetime-value milestone sent to Adjust, and to analytics.
  Decimal userCurLogLtv;
  Decimal userCurLogLtv2;
  int32_t userIPURewardNum = 0;
  std::string userEcpmLastThree;
  // The server day ("yyyy-MM-dd") the day values belong to; in documents 1 and 2.
  std::string userLastLoginDay = "2021-08-25";
  int32_t ecpmMore5 = 0, ecpmMore6 = 0, ecpmMore10 = 0, ecpmMore15 = 0, ecpmMore20 = 0,
          ecpmMore30 = 0;
  int32_t ecpmMoreConfig = 0, ecpmMoreConfig2 = 0;
  double ipuEcpmMN = 0, ipuEcpmAB = 0;
  int32_t rewardEcpm_AB1 = 0, rewardEcpm_AB2 = 0, rewardEcpm_AB3 = 0, rewardEcpm_AB4 = 0,
          rewardEcpm_AB5 = 0, rewardEcpm_AB6 = 0, rewardEcpm_AB7 = 0, rewardEcpm_AB8 = 0,
          rewardEcpm_AB9 = 0, rewardEcpm_AB10 = 0;
  // The device's date-time when the record was made.
  std::string userFirstLoginTime;
  float userGrendTotalLoginTime = 0;
  float curLogGrendTotalLoginTime = 0;
  int32_t totalSkipLevelNum = 0;
  std::string userBirthday;
  std::string buff2Levels;
  std::string appState;
  // Rewarded videos before the attribution SDKs start; -1 = not decided.
  int32_t activationNeedTimes = -1;
  bool isBlackListUser = false;
  std::string blockExpirationTime = "2021/12/14 00:00:00";
  std::string preAdInstanceID;
  int32_t adInstanceIDEqualsTimes = 0;
  std::string userKeyBehavoirNums;
  bool userKeyBehavoirCompleted = false;

  // Received achievement steps, comma-separated; setting "" keeps the value.
  const std::string& curAchieveCarriedOutList() const { return curAchieveCarriedOutList_; }
  void SetcurAchieveCarriedOutList(const std::string& value);

  // Day values, document 2.
  bool isTodayCheck = false;
  int32_t todayWatchVideo = 0;
  // Levels passed today; only the count is stored.
  std::vector<int32_t> todayPassLevels;
  // The most levels a day's document may count (one a second, all day); a stored count beyond
  // it is cut to it.
  static constexpr int32_t kMaxPassLevelsPerDay = 86400;
  std::string curTaskRecievedList = "0,0,0,0,0,0";
  int32_t todaySkipLevelNum = 0;
  int32_t todayUserMaxPairedNum = 0;
  int32_t todayRewardClickNum = 0;
  double todayTotalEcpm = 0;

  // Values of this run only.
  bool isNewUser = false;
  std::string userName = "游客";
  std::string avatarUrl;
  std::string userID;
  float userAmount = 0;
  int32_t userCoinsNum = 0;
  float userYestodayPiggyNum = 0, userTodayPiggyNum = 0;

  // Send document 1, 2 or 3 to the server (fire and forget). A frame may ask for one many times
  // (a reward's bookkeeping saves after each of its steps): each is built and sent once, at the
  // end of the frame, as it stands then.
  void SaveUserContentsToNetwork();
  void SaveTemporaryToServer();
  void SaveUserLevelToServer();

  // The documents as sent: the JSON text of their wrapper object.
  std::string UserContentsText() const;
  std::string TemporaryText() const;
  std::string UserLevelText() const;

  // Applying the stored contents of the sign-in. Each returns false after logging its fixed
  // error line when the document cannot be read.
  // Document 1; an empty text makes a new player.
  bool ApplyUserSave(const std::string& content1);
  // Document 2 with the new-day rule and the login streak.
  bool ApplyTemporary(const std::string& content2);
  // Document 3; an empty text changes nothing.
  bool ApplyUserLevel(const std::string& content3);

  // Whole days from a stored day ("yyyy-MM-dd") to the server date's day, truncated; false
  // when the text is no date.
  static bool DaysSince(const std::string& storedDay, int64_t& days);
  // The server date as "yyyy-MM-dd".
  static std::string ServerDay();

 private:
  // The documents asked for in this frame and not yet sent (bit i for document i).
  void SendAtEndOfFrame(int32_t index);
  void SendAsked();
  void SendNow(int32_t index);
  unsigned asked_ = 0;

  userSaveNetWork SaveDocument() const;
  userTemporayData TemporaryDocument() const;
  void Copy(const userSaveNetWork& doc);

  std::string curAchieveCarriedOutList_ = "0,0,0,0,0,0";
};
