// Stand-in for WeChat behind the activity's WechatLogin() and checkWXInstall: it authorizes by
// script (allow, cancel, not installed, failure; after a delay) and answers the game's root
// object with the activity's result JSON, {"msg": "1", "data": "<code>"} on success. Its codes
// are signed with the build's wechatCodeSecret, so the stand-in services accept them.
#pragma once

#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"
#include "engine/Routine.h"

namespace bridge::standin {

inline constexpr const char* kWechatClass = "com.harlow.rollpaint.wxapi.WXEntryActivity";

class WechatStandin : public java::JavaClassStandin {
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
    // The WeChat account (1-64 of A-Z a-z 0-9 _ -); empty: one made from the data folder, so a
    // device keeps its account from run to run.
    std::string account;
    std::string nickname = "滚球玩家";
    std::string failureCode = "-4";
    // Where the answer goes: the game's root object and its entry point.
    std::string answerObject = "gameRoot";
    std::string answerMethod = "weChatLogin";
  };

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

  // A fresh authorization code for the script's account; "" when none can be made (no secret
  // in the settings, or an account outside the allowed characters).
  std::string MakeCode() const;
  // The account the codes are made for.
  std::string Account() const;

  // The answers sent so far, in order (the JSON texts).
  const std::vector<std::string>& Answers() const { return answers_; }

 private:
  void Send(Mode mode, float delaySeconds);
  std::string ResultJson(Mode mode) const;
  static engine::Routine DeliverLater(float seconds, std::string object, std::string method,
                                      std::string text);

  Script script_;
  int waiting_ = 0;
  std::vector<std::string> answers_;
};

}  // namespace bridge::standin
