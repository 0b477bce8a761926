#include "game/server/UserContentRecords.h"

#include <charconv>

#include "game/server/RecordReader.h"
#include "game/util/CFunc.h"

namespace {

// A single-precision value written as the shortest text that reads back to it (0.1, not
// 0.100000001).
nlohmann::ordered_json FloatNumber(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  double d = v;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

struct Writer {
  nlohmann::ordered_json& out;
  void operator()(const char* name, const std::string& v) { out[name] = v; }
  void operator()(const char* name, int32_t v) { out[name] = v; }
  void operator()(const char* name, int64_t v) { out[name] = v; }
  void operator()(const char* name, bool v) { out[name] = v; }
  void operator()(const char* name, double v) { out[name] = v; }
  void operator()(const char* name, float v) { out[name] = FloatNumber(v); }
};

struct Reader {
  const nlohmann::json& in;
  template <class T>
  void operator()(const char* name, T& v) {
    RecordReader::Member(in, name, v);
  }
};

template <class Self, class F>
void EachSave(Self& s, F&& f) {
  f("userUniqueID", s.userUniqueID);
  f("curLevel", s.curLevel);
  f("curLevel_Copy", s.curLevel_Copy);
  f("achieveList", s.achieveList);
  f("checkinDays", s.checkinDays);
  f("curContinuousLoginNum", s.curContinuousLoginNum);
  f("maxContinuousLoginNum", s.maxContinuousLoginNum);
  f("totalWatchVideo", s.totalWatchVideo);
  f("fristShowAdFree", s.fristShowAdFree);
  f("cid", s.cid);
  f("totalInterstitialNum", s.totalInterstitialNum);
  f("rewardEcpmUploadTimes", s.rewardEcpmUploadTimes);
  f("nativeEcpmUploadTimes", s.nativeEcpmUploadTimes);
  f("bannerEcpmUploadTimes", s.bannerEcpmUploadTimes);
  f("intersEcpmUploadTimes", s.intersEcpmUploadTimes);
  f("intersPageEcpmUploadTimes", s.intersPageEcpmUploadTimes);
  f("splashEcpmUploadTimes", s.splashEcpmUploadTimes);
  f("musicState", s.musicState);
  f("soundState", s.soundState);
  f("vibratorState", s.vibratorState);
  f("totalPacketGetSucceedNum", s.totalPacketGetSucceedNum);
  f("userWithdrawFrequency", s.userWithdrawFrequency);
  f("userRewardClickNum", s.userRewardClickNum);
  f("ecpmValue", s.ecpmValue);
  f("hasUploadEcpmvalue", s.hasUploadEcpmvalue);
  f("userLtvValue", s.userLtvValue);
  f("userCurLogLtv", s.userCurLogLtv);
  f("userCurLogLtv2", s.userCurLogLtv2);
  f("userIPURewardNum", s.userIPURewardNum);
  f("userEcpmLastThree", s.userEcpmLastThree);
  f("userLastLoginDay", s.userLastLoginDay);
  f("totalPiggyGetNum", s.totalPiggyGetNum);
  f("totalAchieveGetNum", s.totalAchieveGetNum);
  f("totalTaskGetNum", s.totalTaskGetNum);
  f("ecpmMore5", s.ecpmMore5);
  f("ecpmMore6", s.ecpmMore6);
  f("ecpmMore10", s.ecpmMore10);
  f("ecpmMore15", s.ecpmMore15);
  f("ecpmMore20", s.ecpmMore20);
  f("ecpmMore30", s.ecpmMore30);
  f("ecpmMoreConfig", s.ecpmMoreConfig);
  f("ecpmMoreConfig2", s.ecpmMoreConfig2);
  f("ipuEcpmMN", s.ipuEcpmMN);
  f("ipuEcpmAB", s.ipuEcpmAB);
  f("rewardEcpm_AB1", s.rewardEcpm_AB1);
  f("rewardEcpm_AB2", s.rewardEcpm_AB2);
  f("rewardEcpm_AB3", s.rewardEcpm_AB3);
  f("rewardEcpm_AB4", s.rewardEcpm_AB4);
  f("rewardEcpm_AB5", s.rewardEcpm_AB5);
  f("rewardEcpm_AB6", s.rewardEcpm_AB6);
  f("rewardEcpm_AB7", s.rewardEcpm_AB7);
  f("rewardEcpm_AB8", s.rewardEcpm_AB8);
  f("rewardEcpm_AB9", s.rewardEcpm_AB9);
  f("rewardEcpm_AB10", s.rewardEcpm_AB10);
  f("userFirstLoginTime", s.userFirstLoginTime);
  f("userGrendTotalLoginTime", s.userGrendTotalLoginTime);
  f("curLogGrendTotalLoginTime", s.curLogGrendTotalLoginTime);
  f("totalSkipLevelNum", s.totalSkipLevelNum);
  f("userBirthday", s.userBirthday);
  f("buff2Levels", s.buff2Levels);
  f("appState", s.appState);
  f("activationNeedTimes", s.activationNeedTimes);
  f("isBlackListUser", s.isBlackListUser);
  f("blockExpirationTime", s.blockExpirationTime);
  f("preAdInstanceID", s.preAdInstanceID);
  f("adInstanceIDEqualsTimes", s.adInstanceIDEqualsTimes);
  f("userKeyBehavoirNums", s.userKeyBehavoirNums);
  f("userKeyBehavoirCompleted", s.userKeyBehavoirCompleted);
}

template <class Self, class F>
void EachTemporary(Self& s, F&& f) {
  f("todayWatchVideo", s.todayWatchVideo);
  f("todayCheckIn", s.todayCheckIn);
  f("todayPassLevelNum", s.todayPassLevelNum);
  f("todayTaskRecievedList", s.todayTaskRecievedList);
  f("userLastLoginDay", s.userLastLoginDay);
  f("todaySkipLevelNum", s.todaySkipLevelNum);
  f("todayUserMaxPairedNum", s.todayUserMaxPairedNum);
  f("todayRewardClickNum", s.todayRewardClickNum);
  f("todayTotalEcpm", s.todayTotalEcpm);
}

// The wrapper's member must be a document object.
const nlohmann::json& Document(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) throw RecordReader::Unreadable("no document");
  return *it;
}

}  // namespace

userSaveNetWork::userSaveNetWork() : userFirstLoginTime(CFunc::DateTime2Str(CFunc::LocalNow())) {}

nlohmann::ordered_json userSaveNetWork::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  EachSave(*this, Writer{out});
  return out;
}

void userSaveNetWork::Read(const nlohmann::json& j) {
  EachSave(*this, Reader{j});
}

nlohmann::ordered_json userTemporayData::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  EachTemporary(*this, Writer{out});
  return out;
}

void userTemporayData::Read(const nlohmann::json& j) {
  EachTemporary(*this, Reader{j});
}

nlohmann::ordered_json JustUserLevel::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["curLevel_Copy2"] = curLevel_Copy2;
  return out;
}

void JustUserLevel::Read(const nlohmann::json& j) {
  RecordReader::Member(j, "curLevel_Copy2", curLevel_Copy2);
}

void userInfoContent::Read(const nlohmann::json& j) {
  userSave.Read(Document(j, "userSave"));
}

void userInfoContent2::Read(const nlohmann::json& j) {
  data.Read(Document(j, "data"));
}

void userInfoContent3::Read(const nlohmann::json& j) {
  levelData.Read(Document(j, "levelData"));
}
