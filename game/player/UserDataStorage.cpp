/*
 * Turns the player record into three JSON documents, sends them through NetworkManager and reads
 * them back at sign-in. A save request only sets a bit in asked_; the first one of a frame books a
 * callback that builds and sends each requested document at the end of the frame. On loading, a
 * document is parsed first and its values overwrite the fields only if that succeeds. Document 1
 * has to be applied before document 2: it overwrites the login streak, which ApplyTemporary then
 * advances or restarts. The customer id and the audio switches are also passed on to the legacy
 * record, UserData.
 */
#include "game/player/UserDataStorage.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "engine/App.h"
#include "game/player/UserData.h"
#include "game/server/NetworkManager.h"
#include "game/server/RecordReader.h"
#include "game/server/UserContentRecords.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

UserDataStorage* UserDataStorage::inst = nullptr;

namespace {

// A new day resets curTaskRecievedList to this, the same text the field starts with.
constexpr const char* kNoTasksReceived = "0,0,0,0,0,0";

// Puts doc under a single key, so member "data" gives {"data":{...}}. The strings in doc must be
// valid UTF-8, because dump() without an error handler throws on anything else.
std::string WrapperText(const char* member, nlohmann::ordered_json doc) {
  nlohmann::ordered_json wrapper = nlohmann::ordered_json::object();
  wrapper[member] = std::move(doc);
  return wrapper.dump();
}

// "yyyy-MM-dd" (or with "/", one-digit month and day, and a time after a blank or "T").
bool ParseDay(const std::string& text, std::chrono::sys_days& out) {
  size_t i = 0;
  // Reads at most maxLen digits from i and leaves i behind them; true when there were at least
  // minLen. In "2021-8-5" the month call takes "8" and stops at the separator.
  auto digits = [&](size_t minLen, size_t maxLen, int& v) {
    size_t start = i;
    v = 0;
    while (i < text.size() && i - start < maxLen && text[i] >= '0' && text[i] <= '9')
      v = v * 10 + (text[i++] - '0');
    return i - start >= minLen;
  };
  int y = 0, m = 0, d = 0;
  if (!digits(4, 4, y) || i >= text.size()) return false;
  const char sep = text[i];
  // The separator found here must also follow the month, so "2021-08/25" is refused.
  if (sep != '-' && sep != '/') return false;
  ++i;
  if (!digits(1, 2, m) || i >= text.size() || text[i] != sep) return false;
  ++i;
  if (!digits(1, 2, d)) return false;
  // Without this check "2021-08-251" would pass as the 25th. What follows the blank or "T" is not
  // looked at.
  if (i < text.size() && text[i] != ' ' && text[i] != 'T') return false;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // Refuses days the calendar lacks, such as 2021-02-30, which sys_days would otherwise turn into
  // 2 March. On every false return out is left untouched.
  if (!ymd.ok()) return false;
  out = sys_days{ymd};
  return true;
}

}  // namespace

// The device time set here lasts only until Copy replaces it with the stored one, so it stays for
// a player who has no document 1 yet.
UserDataStorage::UserDataStorage() : userFirstLoginTime(CFunc::DateTime2Str(CFunc::LocalNow())) {}

void UserDataStorage::Awake() {
  InitUserData();
}

void UserDataStorage::InitUserData() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

// The guard also serves Copy: a stored document with an empty achieveList leaves the current list
// of zeros or steps in place.
void UserDataStorage::SetcurAchieveCarriedOutList(const std::string& value) {
  if (value.empty()) return;
  curAchieveCarriedOutList_ = value;
}

// Fields are copied one by one. A new lifetime value needs a line here and one in Copy, or it is
// sent but does not come back at the next sign-in.
userSaveNetWork UserDataStorage::SaveDocument() const {
  userSaveNetWork d;
  d.userUniqueID = userUniqueID;
  d.curLevel = curLevel;
  d.curLevel_Copy = curLevel_Copy;
  // The task panel keeps this text in step with its list of received achievement steps.
  d.achieveList = curAchieveCarriedOutList_;
  d.checkinDays = checkInDays;
  d.curContinuousLoginNum = curContinuousLoginNum;
  d.maxContinuousLoginNum = maxContinuousLoginNum;
  d.totalWatchVideo = totalWatchVideo;
  // Stored as 1 or 0; Copy takes exactly 1 as true and any other number as false.
  d.fristShowAdFree = hasFristShowAdFree ? 1 : 0;
  // The id lives in the legacy record, not here. Without that record 0 goes out, which Copy turns
  // into 1 when the document returns.
  d.cid = UserData::inst ? UserData::inst->cid.get() : 0;
  d.totalInterstitialNum = totalInterstitialNum;
  d.rewardEcpmUploadTimes = rewardEcpmUploadTimes;
  d.nativeEcpmUploadTimes = nativeEcpmUploadTimes;
  d.bannerEcpmUploadTimes = bannerEcpmUploadTimes;
  d.intersEcpmUploadTimes = intersEcpmUploadTimes;
  d.intersPageEcpmUploadTimes = intersPageEcpmUploadTimes;
  d.splashEcpmUploadTimes = splashEcpmUploadTimes;
  d.musicState = musicState;
  d.soundState = soundState;
  d.vibratorState = vibratorState;
  d.totalPacketGetSucceedNum = totalPacketGetSucceedNum;
  d.userWithdrawFrequency = userWithdrawFrequency;
  d.userRewardClickNum = userRewardClickNum;
  d.ecpmValue = ecpmValue;
  d.hasUploadEcpmvalue = hasUploadEcpmvalue;
  d.userLtvValue = userLtvValue;
  d.userCurLogLtv = userCurLogLtv;
  d.userCurLogLtv2 = userCurLogLtv2;
  d.userIPURewardNum = userIPURewardNum;
  d.userEcpmLastThree = userEcpmLastThree;
  d.userLastLoginDay = userLastLoginDay;
  d.totalPiggyGetNum = totalPiggyGetNum;
  d.totalAchieveGetNum = totalAchieveGetNum;
  d.totalTaskGetNum = totalTaskGetNum;
  d.ecpmMore5 = ecpmMore5;
  d.ecpmMore6 = ecpmMore6;
  d.ecpmMore10 = ecpmMore10;
  d.ecpmMore15 = ecpmMore15;
  d.ecpmMore20 = ecpmMore20;
  d.ecpmMore30 = ecpmMore30;
  d.ecpmMoreConfig = ecpmMoreConfig;
  d.ecpmMoreConfig2 = ecpmMoreConfig2;
  d.ipuEcpmMN = ipuEcpmMN;
  d.ipuEcpmAB = ipuEcpmAB;
  d.rewardEcpm_AB1 = rewardEcpm_AB1;
  d.rewardEcpm_AB2 = rewardEcpm_AB2;
  d.rewardEcpm_AB3 = rewardEcpm_AB3;
  d.rewardEcpm_AB4 = rewardEcpm_AB4;
  d.rewardEcpm_AB5 = rewardEcpm_AB5;
  d.rewardEcpm_AB6 = rewardEcpm_AB6;
  d.rewardEcpm_AB7 = rewardEcpm_AB7;
  d.rewardEcpm_AB8 = rewardEcpm_AB8;
  d.rewardEcpm_AB9 = rewardEcpm_AB9;
  d.rewardEcpm_AB10 = rewardEcpm_AB10;
  d.userFirstLoginTime = userFirstLoginTime;
  d.userGrendTotalLoginTime = userGrendTotalLoginTime;
  d.curLogGrendTotalLoginTime = curLogGrendTotalLoginTime;
  d.totalSkipLevelNum = totalSkipLevelNum;
  d.userBirthday = userBirthday;
  d.buff2Levels = buff2Levels;
  d.appState = appState;
  d.activationNeedTimes = activationNeedTimes;
  d.isBlackListUser = isBlackListUser;
  d.blockExpirationTime = blockExpirationTime;
  d.preAdInstanceID = preAdInstanceID;
  d.adInstanceIDEqualsTimes = adInstanceIDEqualsTimes;
  d.userKeyBehavoirNums = userKeyBehavoirNums;
  d.userKeyBehavoirCompleted = userKeyBehavoirCompleted;
  return d;
}

// The reverse of SaveDocument. It replaces the fields without asking for a save, since the values
// have just come from the server.
void UserDataStorage::Copy(const userSaveNetWork& d) {
  // curLevel_Copy, totalInterstitialNum and userLastLoginDay are not read back.
  userUniqueID = d.userUniqueID;
  curLevel = d.curLevel;
  SetcurAchieveCarriedOutList(d.achieveList);
  checkInDays = d.checkinDays;
  curContinuousLoginNum = d.curContinuousLoginNum;
  maxContinuousLoginNum = d.maxContinuousLoginNum;
  totalWatchVideo = d.totalWatchVideo;
  hasFristShowAdFree = d.fristShowAdFree == 1;
  rewardEcpmUploadTimes = d.rewardEcpmUploadTimes;
  nativeEcpmUploadTimes = d.nativeEcpmUploadTimes;
  bannerEcpmUploadTimes = d.bannerEcpmUploadTimes;
  intersEcpmUploadTimes = d.intersEcpmUploadTimes;
  intersPageEcpmUploadTimes = d.intersPageEcpmUploadTimes;
  splashEcpmUploadTimes = d.splashEcpmUploadTimes;
  musicState = d.musicState;
  soundState = d.soundState;
  vibratorState = d.vibratorState;
  totalPacketGetSucceedNum = d.totalPacketGetSucceedNum;
  userWithdrawFrequency = d.userWithdrawFrequency;
  userRewardClickNum = d.userRewardClickNum;
  ecpmValue = d.ecpmValue;
  hasUploadEcpmvalue = d.hasUploadEcpmvalue;
  userLtvValue = d.userLtvValue;
  userCurLogLtv = d.userCurLogLtv;
  userCurLogLtv2 = d.userCurLogLtv2;
  userIPURewardNum = d.userIPURewardNum;
  userEcpmLastThree = d.userEcpmLastThree;
  totalPiggyGetNum = d.totalPiggyGetNum;
  totalAchieveGetNum = d.totalAchieveGetNum;
  totalTaskGetNum = d.totalTaskGetNum;
  ecpmMore5 = d.ecpmMore5;
  ecpmMore6 = d.ecpmMore6;
  ecpmMore10 = d.ecpmMore10;
  ecpmMore15 = d.ecpmMore15;
  ecpmMore20 = d.ecpmMore20;
  ecpmMore30 = d.ecpmMore30;
  ecpmMoreConfig = d.ecpmMoreConfig;
  ecpmMoreConfig2 = d.ecpmMoreConfig2;
  ipuEcpmMN = d.ipuEcpmMN;
  ipuEcpmAB = d.ipuEcpmAB;
  rewardEcpm_AB1 = d.rewardEcpm_AB1;
  rewardEcpm_AB2 = d.rewardEcpm_AB2;
  rewardEcpm_AB3 = d.rewardEcpm_AB3;
  rewardEcpm_AB4 = d.rewardEcpm_AB4;
  rewardEcpm_AB5 = d.rewardEcpm_AB5;
  rewardEcpm_AB6 = d.rewardEcpm_AB6;
  rewardEcpm_AB7 = d.rewardEcpm_AB7;
  rewardEcpm_AB8 = d.rewardEcpm_AB8;
  rewardEcpm_AB9 = d.rewardEcpm_AB9;
  rewardEcpm_AB10 = d.rewardEcpm_AB10;
  userFirstLoginTime = d.userFirstLoginTime;
  userGrendTotalLoginTime = d.userGrendTotalLoginTime;
  curLogGrendTotalLoginTime = d.curLogGrendTotalLoginTime;
  totalSkipLevelNum = d.totalSkipLevelNum;
  userBirthday = d.userBirthday;
  buff2Levels = d.buff2Levels;
  appState = d.appState;
  activationNeedTimes = d.activationNeedTimes;
  isBlackListUser = d.isBlackListUser;
  blockExpirationTime = d.blockExpirationTime;
  preAdInstanceID = d.preAdInstanceID;
  adInstanceIDEqualsTimes = d.adInstanceIDEqualsTimes;
  userKeyBehavoirNums = d.userKeyBehavoirNums;
  userKeyBehavoirCompleted = d.userKeyBehavoirCompleted;

  // Assigning these Stored members also sets the legacy record's needsave, so the device's own
  // copy gets marked for saving.
  if (UserData* legacy = UserData::inst) {
    legacy->musicState = d.musicState;
    legacy->soundState = d.soundState;
    // A document with no id means an account whose server id has not arrived, which the legacy
    // record writes as 1; 0 would mean no account on the device.
    legacy->cid = d.cid == 0 ? int64_t{1} : d.cid;
    // The groups can be assigned only once the real id is in place, as SetABTest does nothing
    // while cid is 0 or 1.
    if (legacy->cid != 0 && legacy->cid != 1) legacy->SetABTest();
  }
}

// userLastLoginDay goes along as the date of these values; ApplyTemporary compares it with the
// server day to decide whether they still count.
userTemporayData UserDataStorage::TemporaryDocument() const {
  userTemporayData d;
  d.todayWatchVideo = todayWatchVideo;
  d.todayCheckIn = isTodayCheck ? 1 : 0;
  d.todayPassLevelNum = static_cast<int32_t>(todayPassLevels.size());
  d.todayTaskRecievedList = curTaskRecievedList;
  d.userLastLoginDay = userLastLoginDay;
  d.todaySkipLevelNum = todaySkipLevelNum;
  d.todayUserMaxPairedNum = todayUserMaxPairedNum;
  d.todayRewardClickNum = todayRewardClickNum;
  d.todayTotalEcpm = todayTotalEcpm;
  return d;
}

// The wrapper keys "userSave", "data" and "levelData" match the members the three Apply methods
// read, so a key must change on both sides together.
std::string UserDataStorage::UserContentsText() const {
  return WrapperText("userSave", SaveDocument().ToJson());
}

std::string UserDataStorage::TemporaryText() const {
  return WrapperText("data", TemporaryDocument().ToJson());
}

std::string UserDataStorage::UserLevelText() const {
  JustUserLevel d;
  d.curLevel_Copy2 = curLevel_Copy2;
  return WrapperText("levelData", d.ToJson());
}

void UserDataStorage::SaveUserContentsToNetwork() {
  SendAtEndOfFrame(1);
}

void UserDataStorage::SaveTemporaryToServer() {
  SendAtEndOfFrame(2);
}

void UserDataStorage::SaveUserLevelToServer() {
  SendAtEndOfFrame(3);
}

// asked_ being zero means that no callback is booked yet. Asking for documents 1, 2 and 1 again
// takes asked_ from 0 to 2, 6 and 6, with one callback. The callback holds a plain this, so the
// record must still exist when the frame ends.
void UserDataStorage::SendAtEndOfFrame(int32_t index) {
  const bool first = asked_ == 0;
  asked_ |= 1u << index;
  if (first) GetApp().AtEndOfFrame([this] { SendAsked(); });
}

void UserDataStorage::SendAsked() {
  // Taken and cleared before sending, so a save asked for while sending finds asked_ empty and
  // books a new callback. Clearing afterwards would wipe that request.
  const unsigned asked = asked_;
  asked_ = 0;
  // Sends in document order, whatever the order of the requests: an asked value of 6 has bits 1
  // and 2 set and sends documents 1 and 2.
  for (int32_t index = 1; index <= 3; ++index)
    if (asked & (1u << index)) SendNow(index);
}

// With no NetworkManager the request is dropped, as SendAsked has already cleared its bit. An
// index other than 1 or 2 selects the level document.
void UserDataStorage::SendNow(int32_t index) {
  NetworkManager* network = NetworkManager::inst;
  if (!network) return;
  network->SetUserContentInfo(index, index == 1   ? UserContentsText()
                                     : index == 2 ? TemporaryText()
                                                  : UserLevelText());
}

// An unreadable text returns before Copy and leaves the record as it was; only an empty text
// counts as a new player.
bool UserDataStorage::ApplyUserSave(const std::string& content1) {
  if (content1.empty()) {
    // Has to come before SendNow, because SaveDocument takes the id from the legacy record: the
    // first document goes out with cid 1.
    if (UserData::inst) UserData::inst->cid = int64_t{1};
    SendNow(1);  // at once: it carries the initial values
    spdlog::error("content1信息为空,重新创建了玩家信息");
    isNewUser = true;
    return true;
  }
  auto doc = RecordReader::Read<userInfoContent>(content1);
  if (!doc) {
    spdlog::error("用户扩展信息错误__content1");
    return false;
  }
  if (NetworkManager::inst) NetworkManager::inst->userContent1 = *doc;
  Copy(doc->userSave);
  return true;
}

// Compares the stored day with the server day. Below 1 the stored day values carry on; from 1 up
// they are reset, and the streak grows by one after exactly one day or restarts at 1 after a
// longer gap.
bool UserDataStorage::ApplyTemporary(const std::string& content2) {
  if (content2.empty()) {
    // Nothing is stored yet, so the current day values stay and only get today's date. Without it
    // the field's built-in date would be sent as their day.
    userLastLoginDay = ServerDay();
    SaveTemporaryToServer();
    return true;
  }
  auto doc = RecordReader::Read<userInfoContent2>(content2);
  int64_t days = 0;
  if (doc) {
    if (NetworkManager::inst) NetworkManager::inst->userContent2 = *doc;
    // Set before the check below because DaysSince is given this member; on a new day it is
    // replaced by today.
    userLastLoginDay = doc->data.userLastLoginDay;
  }
  // A missing doc ends the test before DaysSince runs, so past this point both doc and days are
  // valid.
  if (!doc || !DaysSince(userLastLoginDay, days)) {
    spdlog::error("用户扩展信息错误__content2");
    return false;
  }
  const userTemporayData& d = doc->data;
  if (days < 1) {
    // The same day (or a stored day ahead of the server): today's values carry on.
    curTaskRecievedList = d.todayTaskRecievedList;
    todayWatchVideo = d.todayWatchVideo;
    todaySkipLevelNum = d.todaySkipLevelNum;
    todayUserMaxPairedNum = d.todayUserMaxPairedNum;
    todayRewardClickNum = d.todayRewardClickNum;
    todayTotalEcpm = d.todayTotalEcpm;
    isTodayCheck = d.todayCheckIn == 1;
    todayPassLevels.clear();
    // The count is the document's word; more than a level a second all day it cannot be.
    const int32_t passed = std::clamp(d.todayPassLevelNum, 0, kMaxPassLevelsPerDay);
    // Only the list's size carries meaning, as the level numbers were not stored. A count of 3 is
    // rebuilt as 0, 1, 2; a negative count gives an empty list.
    for (int32_t i = 0; i < passed; ++i) todayPassLevels.push_back(i);
    return true;
  }
  // A new day. Each value the branch above restores has to be reset here, or yesterday's figure
  // would run on into today.
  curTaskRecievedList = kNoTasksReceived;
  todayPassLevels.clear();
  todayWatchVideo = 0;
  todaySkipLevelNum = 0;
  todayUserMaxPairedNum = 0;
  todayRewardClickNum = 0;
  todayTotalEcpm = 0;
  // Dates the cleared values, so a second start on the same day gets 0 days and keeps them instead
  // of resetting again.
  userLastLoginDay = ServerDay();
  isTodayCheck = false;
  SaveTemporaryToServer();
  if (days == 1) {
    // Stored 2021-08-25 and today 2021-08-26 give 1 day: a streak of 3 becomes 4, and the maximum
    // follows only when it is passed.
    curContinuousLoginNum += 1;
    if (curContinuousLoginNum > maxContinuousLoginNum)
      maxContinuousLoginNum = curContinuousLoginNum;
  } else {
    // Stored 2021-08-25 and today 2021-08-28 give 3 days: today counts as the first day of a new
    // streak, and the maximum stays.
    curContinuousLoginNum = 1;
  }
  // The streak belongs to document 1, so the save of document 2 above does not cover it.
  SaveUserContentsToNetwork();
  return true;
}

// Neither an empty nor an unreadable text touches curLevel_Copy2; only the unreadable one is
// reported as a failure.
bool UserDataStorage::ApplyUserLevel(const std::string& content3) {
  if (content3.empty()) return true;
  auto doc = RecordReader::Read<userInfoContent3>(content3);
  if (!doc) {
    spdlog::error("用户扩展信息错误__content3");
    return false;
  }
  if (NetworkManager::inst) NetworkManager::inst->userContent3 = *doc;
  curLevel_Copy2 = doc->levelData.curLevel_Copy2;
  return true;
}

// Both sides are cut to calendar days first, so 23:59 to 00:01 the next day counts as 1. A stored
// day later than today gives a negative number. On failure days is not written.
bool UserDataStorage::DaysSince(const std::string& storedDay, int64_t& days) {
  std::chrono::sys_days stored, today;
  if (!ParseDay(storedDay, stored) || !ParseDay(ServerDay(), today)) return false;
  days = (today - stored).count();
  return true;
}

// The first ten characters are the date part: "2021-08-25 13:04:05" becomes "2021-08-25".
std::string UserDataStorage::ServerDay() {
  return CFunc::DateTime2Str(Fun::GetServerDate()).substr(0, 10);
}
