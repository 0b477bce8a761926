// The game server's paths, appended to its base address.
#pragma once

// Holds the path constants that NetworkManager hands to the request layer. CWebRequest puts
// globalData::formalUrl() in front and "?" with the query behind, so an entry starts with a slash
// and carries no query of its own. The HTTP method is chosen by the caller, not by the constant's
// name.
struct NetUrl {
  static constexpr const char* wxLoginUrl = "/login";
  static constexpr const char* bindWeChat = "/user/bindWechat";
  static constexpr const char* userInfoUrl = "/user/info";
  static constexpr const char* userContentUrl = "/user/content/info";
  static constexpr const char* userContentUpdateUrl = "/user/content/update";
  static constexpr const char* userAccountInfoUrl = "/account/info";
  static constexpr const char* getPiggyCoinUrl = "/account/yesterdayCoin/take";
  static constexpr const char* getWithdrawDicUrl = "/account/withdraw/dictionary";
  // CreatWithdraw sends this as a GET. CWebRequest compares the path with its own kWithdrawCreate
  // to show the reason for code 8009, so the two texts must stay equal.
  static constexpr const char* postWithdrawUrl = "/account/withdraw/create";
  static constexpr const char* getWithdrawalsUrl = "/account/withdraw/list";
  static constexpr const char* getRedPacketNumUrl = "/redPacket/amount";
  static constexpr const char* getRedPacketUrl = "/redPacket/create";
  static constexpr const char* openRedPacketUrl = "/redPacket/draw";
  static constexpr const char* getTurntableContentUrl = "/luckDraw/contents";
  static constexpr const char* getTurntableResultUrl = "/luckDraw/draw";
  static constexpr const char* getTurntableNumUrl = "/luckDraw/times/available";
  static constexpr const char* globalContantsUrl = "/global/contants";
  static constexpr const char* withdrawTimes = "/account/withdraw/times";
  static constexpr const char* getCaptchaValue = "/user/getCaptchaValue";
  static constexpr const char* checkCaptchaValue = "/user/checkCaptchaValue";
  static constexpr const char* postAdClick = "/user/getAdSun";
  static constexpr const char* saveEcpm = "/user/saveEcpm";
  static constexpr const char* withdrawPlayList = "/account/withdraw/playList";
  // Shared by UploadUserAttrCode and UploadUserAdid, which send different fields to it.
  static constexpr const char* SaveAttrCode = "/user/saveAttrCode";
  static constexpr const char* getUserTodayCheck = "/user/signInOnDay";
  static constexpr const char* getPacketDoubled = "/redPacket/drawMultiple";
  static constexpr const char* addRedPacketUrl = "/redPacket/drawAppoint";
  // Must equal CWebRequest::kDrawAppointV2, or the POST loses its JSON body and its own time-out.
  static constexpr const char* addRedPacketUrlV2 = "/redPacket/drawAppoint/v2";
  static constexpr const char* userADInfo = "/event/record/save";
};
