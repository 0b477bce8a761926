// The game server's endpoints: login and WeChat binding, user info and documents, the account,
// red packets, the piggy bank, withdrawals with their captcha, and the ad and attribution uploads.
#pragma once

#include <string>

#include "services/ApiRouter.h"
#include "services/ServerClock.h"
#include "services/ServicesSettings.h"
#include "services/Storage.h"

namespace services {

class GameApi {
 public:
  static constexpr int kMaxDocumentBytes = 8 * 1024;
  static constexpr long long kCaptchaLifetimeSeconds = 600;
  static constexpr int kUnlimitedTimes =
      99;  // shown as the remaining count of a tier without limit

  GameApi(Storage& storage, const ServicesSettings& settings, const ServerClock& clock);

  void Register(ApiRouter& router);

  // The first character of a nickname followed by "**", as the withdrawal notices show it.
  static std::string MaskNickname(const std::string& nickname);

 private:
  ApiReply Login(ApiCall& call);
  ApiReply BindWechat(ApiCall& call);
  ApiReply UserInfo(ApiCall& call);
  ApiReply ContentInfo(ApiCall& call);
  ApiReply ContentUpdate(ApiCall& call);
  ApiReply AccountInfo(ApiCall& call);
  ApiReply TakePiggyBank(ApiCall& call);
  ApiReply WithdrawDictionary(ApiCall& call);
  ApiReply WithdrawCreate(ApiCall& call);
  ApiReply WithdrawList(ApiCall& call);
  ApiReply WithdrawTimes(ApiCall& call);
  ApiReply WithdrawPlayList(ApiCall& call);
  ApiReply GetCaptcha(ApiCall& call);
  ApiReply CheckCaptcha(ApiCall& call);
  ApiReply FirstPacket(ApiCall& call);
  ApiReply VideoPacket(ApiCall& call);
  ApiReply SaveEcpm(ApiCall& call);
  ApiReply SaveAttrCode(ApiCall& call);
  ApiReply SaveAdEvent(ApiCall& call);

  // A fresh token and signing key; the reply carries them in "tk" and "st".
  ApiReply IssueCredentials(long long userId, const std::string& token, const std::string& key);
  PacketGrant Split(long long coins) const;
  // The level to play that documents 1 and 3 claim.
  static int ClaimedLevel(const std::array<std::string, Storage::kContentSlots>& contents);
  // Levels passed by the player's plausible level.
  int LevelsPassed(long long userId);

  Storage& storage_;
  const ServicesSettings& settings_;
  const ServerClock& clock_;
};

}  // namespace services
