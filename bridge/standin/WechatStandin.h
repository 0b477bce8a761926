// Stand-in for WeChat behind the activity's WechatLogin() and checkWXInstall: it authorizes by
// script (allow, cancel, not installed, failure; after a delay) and answers the game's root
// object with the activity's result JSON, {"msg": "1", "data": "<code>"} on success. The codes
// come from the stand-in WeChat service (setting "wechatServiceUrl"), as the real SDK gets them
// from WeChat: the first authorization of a device gets an install secret, kept owner-only in
// the data folder, that later codes of its account need. Without a service address (tests that
// script the game server too) the script makes an offline code that no services accept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/Routine.h"

namespace bridge::standin {

inline constexpr const char* kWechatClass = "com.harlow.rollpaint.wxapi.WXEntryActivity";

class WechatStandin : public java::JavaClassStandin,
                      public std::enable_shared_from_this<WechatStandin> {
 public:
  enum class Mode {
    Allow,         // the player allows: a fresh code
    Cancel,        // the player backs out: msg "-3"
    NotInstalled,  // no WeChat on the device: checkWXInstall answers 0, a login msg "-1"
    Failure,       // WeChat refuses: msg failureCode
    Ask,           // waits for Answer(), as the desktop's authorization sheet does
  };

  struct Script {
    Mode mode = Mode::Allow;
    // Seconds of game time from WechatLogin() to the answer message.
    float delaySeconds = 0.5f;
    // The WeChat account (1-64 of A-Z a-z 0-9 _ -); empty: the device's own, which the WeChat
    // service names at the first authorization.
    std::string account;
    std::string nickname = "滚球玩家";
    std::string failureCode = "-4";
    // Where the answer goes: the game's root object and its entry point.
    std::string answerObject = "gameRoot";
    std::string answerMethod = "weChatLogin";
  };

  // The file of the data folder that keeps the device's account and install secret.
  static constexpr const char* kInstallFile = "wechat_install.json";

  // The stand-in of the current run (registered with the Java side), or null.
  static WechatStandin* Current();

  // The script of a run starts from the optional setting "wechatStandin" ({"mode": "allow" |
  // "cancel" | "notInstalled" | "failure" | "ask", "delay", "account", "nickname"}).
  WechatStandin();

  void SetScript(Script script) { script_ = std::move(script); }
  const Script& GetScript() const { return script_; }
  static bool ParseMode(const std::string& text, Mode& mode);

  // checkWXInstall.
  bool IsInstalled() const { return script_.mode != Mode::NotInstalled; }
  // WechatLogin(): answers by script, or waits for Answer() in Ask mode.
  void Login();
  // The desktop sheet's answer to the authorizations that wait (allow or cancel).
  void Answer(bool allow);
  int WaitingAuthorizations() const { return waiting_; }

  // Asks for a fresh authorization code of the script's account; done gets "" when none came
  // (the service refused or could not be reached, or the account has characters it refuses).
  // done runs on the main thread, at once when there is no service to ask.
  void RequestCode(std::function<void(const std::string& code)> done);
  // The account the codes are made for: the script's, or the device's once it has one.
  std::string Account() const;

  // The answers sent so far, in order (the JSON texts).
  const std::vector<std::string>& Answers() const { return answers_; }

 private:
  struct Install {
    std::string account;
    std::string secret;
  };
  Install ReadInstall() const;
  void KeepInstall(const Install& install) const;
  void Send(Mode mode, float delaySeconds);
  void Deliver(Mode mode, const std::string& code);
  static std::string ResultJson(const std::string& msg, const std::string& code);
  static engine::Routine After(float seconds, std::function<void()> then);

  Script script_;
  int waiting_ = 0;
  std::vector<std::string> answers_;
};

}  // namespace bridge::standin
