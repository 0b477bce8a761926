// The stand-in WeChat service: authorizes an install of the game and hands it login codes. An
// account is bound at its first authorization to a secret issued to that install, so knowing an
// account's name is not enough to get codes for it.
#pragma once

#include "services/ApiRouter.h"
#include "services/ServicesSettings.h"
#include "services/Storage.h"

namespace services {

class WechatServiceApi {
 public:
  static constexpr std::size_t kMaxNicknameBytes = 64;

  WechatServiceApi(Storage& storage, const ServicesSettings& settings);

  // POST /wechat/authorize, JSON {"account"?, "nickname"?, "installSecret"?}: {"account",
  // "code"} and, when the account was made by this call, its "installSecret".
  void Register(ApiRouter& router);

 private:
  ApiReply Authorize(ApiCall& call);

  Storage& storage_;
  const ServicesSettings& settings_;
};

}  // namespace services
