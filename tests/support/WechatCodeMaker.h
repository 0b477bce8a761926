// Gets WeChat authorization codes the way the game's WeChat stand-in does, from the stand-in
// WeChat service, for tests that log in to the stand-in services. The device (the App's data
// folder) keeps the install secret of its first authorization of an account.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"

namespace testing_support {

// A fresh code of the account from the WeChat service at serviceUrl; "" when none came within a
// few seconds. Steps the App's frames while it waits.
inline std::string WechatCodeFor(engine::App& app, const std::string& serviceUrl,
                                 const std::string& account, const std::string& nickname = "") {
  app.OverrideSetting("wechatServiceUrl", serviceUrl);
  bridge::standin::WechatStandin* wechat = bridge::standin::WechatStandin::Current();
  if (!wechat) return "";
  bridge::standin::WechatStandin::Script script = wechat->GetScript();
  script.account = account;
  script.nickname = nickname;
  wechat->SetScript(script);
  std::optional<std::string> code;
  wechat->RequestCode([&](const std::string& c) { code = c; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!code && std::chrono::steady_clock::now() < deadline) app.Step(1.f / 60);
  return code.value_or("");
}

}  // namespace testing_support
