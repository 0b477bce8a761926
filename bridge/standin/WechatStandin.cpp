/*
 * Plays a WeChat login from a script. Login either counts a request as waiting (Ask) or passes it
 * to Send, which after the delay gets a code through RequestCode when the mode is Allow and ends
 * in Deliver, where the result JSON is built, recorded and sent to the game. RequestCode asks the
 * service over HTTP with the account and secret of the install file, or makes a random code
 * locally when no service address is set. Delayed steps and replies hold weak pointers, so the
 * object must be owned by a shared_ptr: otherwise they find nothing and no answer is sent.
 */
#include "bridge/standin/WechatStandin.h"

#include <openssl/rand.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Files.h"

namespace bridge::standin {

namespace {
constexpr size_t kMaxAccount = 64;
constexpr size_t kMaxNicknameBytes = 64;
constexpr double kServiceTimeoutSeconds = 10;

// At most max bytes of UTF-8, never cutting a character in two.
std::string CutUtf8(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut lies
  // inside a character, so end moves back to the lead byte: with max 64 and a three-byte character
  // at 63 to 65, 63 bytes are kept.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool ValidAccount(const std::string& account) {
  if (account.empty() || account.size() > kMaxAccount) return false;
  // Plain ASCII ranges, so the locale has no say and the bytes of multi-byte characters are
  // refused.
  return std::all_of(account.begin(), account.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// A code of the scripted WeChat when no service is there to ask: random, signed by nobody.
std::string OfflineCode() {
  unsigned char nonce[16];
  // The empty string is the sign for "no code", which Deliver turns into the failure code.
  if (RAND_bytes(nonce, sizeof nonce) != 1) return "";
  static const char* digits = "0123456789abcdef";
  std::string code = "offline.";
  // Two hex digits for each byte, the high half first: 0xA7 gives "a7". With the prefix the code
  // has 8 + 32 = 40 characters.
  for (unsigned char b : nonce) {
    code.push_back(digits[b >> 4]);
    code.push_back(digits[b & 15]);
  }
  return code;
}

std::string InstallPath() {
  engine::App* app = engine::App::Current();
  return app ? app->PersistentDataPath() + "/" + WechatStandin::kInstallFile : std::string();
}
}  // namespace

WechatStandin* WechatStandin::Current() {
  if (!engine::App::Current()) return nullptr;
  return java::JavaEnv::Get().Standin<WechatStandin>(kWechatClass);
}

// The match is exact, case included. An unknown name leaves mode as it was, so the constructor
// keeps the script's default.
bool WechatStandin::ParseMode(const std::string& text, Mode& mode) {
  static const std::pair<const char*, Mode> names[] = {{"allow", Mode::Allow},
                                                       {"cancel", Mode::Cancel},
                                                       {"notInstalled", Mode::NotInstalled},
                                                       {"failure", Mode::Failure},
                                                       {"ask", Mode::Ask}};
  for (const auto& [name, m] : names) {
    if (text == name) {
      mode = m;
      return true;
    }
  }
  return false;
}

WechatStandin::WechatStandin() {
  engine::App* app = engine::App::Current();
  if (!app || !app->Settings().contains("wechatStandin")) return;
  const nlohmann::json& s = app->Settings().at("wechatStandin");
  if (!s.is_object()) return;
  // The condition also does the work: ParseMode stores a known mode while it is tested, and the
  // body runs just to warn of an unknown one.
  if (auto it = s.find("mode");
      it != s.end() && it->is_string() && !ParseMode(it->get<std::string>(), script_.mode))
    spdlog::warn("wechatStandin: unknown mode {}", it->get<std::string>());
  if (auto it = s.find("delay"); it != s.end() && it->is_number())
    script_.delaySeconds = std::max(0.f, it->get<float>());
  if (auto it = s.find("account"); it != s.end() && it->is_string())
    script_.account = it->get<std::string>();
  if (auto it = s.find("nickname"); it != s.end() && it->is_string())
    script_.nickname = it->get<std::string>();
}

WechatStandin::Install WechatStandin::ReadInstall() const {
  Install install;
  auto text = engine::files::ReadAll(InstallPath());
  if (!text) return install;
  // Parsing without exceptions: broken text gives a discarded value, which is no object, so it
  // counts like a missing file and the device has no account yet.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (!doc.is_object()) return install;
  install.account = doc.value("account", "");
  install.secret = doc.value("installSecret", "");
  return install;
}

// A failed write is logged and nothing more, so the code that came with the secret still reaches
// the caller.
void WechatStandin::KeepInstall(const Install& install) const {
  const std::string text =
      nlohmann::json{{"account", install.account}, {"installSecret", install.secret}}.dump();
  std::string error;
  if (!engine::files::WriteAtomic(InstallPath(), text, /*ownerOnly=*/true, &error))
    spdlog::error("WeChat stand-in: cannot keep the install secret: {}", error);
}

std::string WechatStandin::Account() const {
  if (!script_.account.empty()) return script_.account;
  return ReadInstall().account;
}

void WechatStandin::RequestCode(std::function<void(const std::string& code)> done) {
  engine::App* app = engine::App::Current();
  const std::string service = app ? app->SettingString("wechatServiceUrl") : std::string();
  // A malformed scripted account is refused before the service setting is looked at, so it fails
  // with an offline code too.
  if (!script_.account.empty() && !ValidAccount(script_.account)) return done("");
  // A missing App also gives an empty address and leaves here, which is why app can be used
  // unchecked below.
  if (service.empty()) return done(OfflineCode());

  const Install install = ReadInstall();
  const std::string account = script_.account.empty() ? install.account : script_.account;
  nlohmann::json body = {{"nickname", CutUtf8(script_.nickname, kMaxNicknameBytes)}};
  if (!account.empty()) body["account"] = account;
  // The kept secret belongs to one account. If the file holds "a1" and the script names "b2", the
  // request carries "b2" without a secret.
  if (!install.secret.empty() && install.account == account) body["installSecret"] = install.secret;
  engine::HttpRequest req;
  req.method = "POST";
  req.url = service + "/wechat/authorize";
  req.headers = {{"Content-Type", "application/json;charset=utf-8"}};
  req.body = body.dump();
  req.timeoutSeconds = kServiceTimeoutSeconds;
  app->Http().Send(std::move(req), [weak = weak_from_this(),
                                    done = std::move(done)](const engine::HttpResponse& res) {
    auto self = weak.lock();
    if (!self) return;
    nlohmann::json reply = nlohmann::json::parse(res.body, nullptr, false);
    const nlohmann::json* records = nullptr;
    // The order matters: value() may be called on an object only, so is_object() has to be tested
    // first.
    if (res.ok && reply.is_object() && reply.value("code", 0) == 6000 &&
        reply.contains("records") && reply["records"].is_object())
      records = &reply["records"];
    if (!records || !records->value("code", nlohmann::json()).is_string()) {
      spdlog::error("WeChat stand-in: the WeChat service gave no code ({} {})", res.status,
                    res.ok ? reply.value("msg", std::string()) : res.error);
      return done("");
    }
    // The first authorization of this device's account: its secret is kept for the next ones.
    if (records->contains("installSecret") && (*records)["installSecret"].is_string())
      self->KeepInstall(
          {records->value("account", ""), (*records)["installSecret"].get<std::string>()});
    // Called after the secret is written, so a new request started from done can already read it.
    done((*records)["code"].get<std::string>());
  });
}

// This JSON type sorts its keys, so a cancel reads {"data":"","msg":"-3"}: go by key, not by
// position.
std::string WechatStandin::ResultJson(const std::string& msg, const std::string& code) {
  return nlohmann::json{{"msg", msg}, {"data", code}}.dump();
}

void WechatStandin::Login() {
  if (script_.mode == Mode::Ask) {
    ++waiting_;
    return;
  }
  Send(script_.mode, script_.delaySeconds);
}

// One answer for each waiting login, without delay: two logins made in Ask mode give two messages.
void WechatStandin::Answer(bool allow) {
  for (; waiting_ > 0; --waiting_) Send(allow ? Mode::Allow : Mode::Cancel, 0);
}

// The mode is copied into the callback, so a script set during the delay does not change it. The
// account, failure code and target object are read from the script when they are needed.
void WechatStandin::Send(Mode mode, float delaySeconds) {
  if (!engine::App::Current()) return;
  auto answer = [weak = weak_from_this(), mode] {
    auto self = weak.lock();
    if (!self) return;
    if (mode != Mode::Allow) return self->Deliver(mode, "");
    self->RequestCode([weak, mode](const std::string& code) {
      if (auto s = weak.lock()) s->Deliver(mode, code);
    });
  };
  if (delaySeconds <= 0) return answer();
  java::JavaEnv::Get().StartRoutine(After(delaySeconds, std::move(answer)));
}

void WechatStandin::Deliver(Mode mode, const std::string& code) {
  engine::App* app = engine::App::Current();
  if (!app) return;
  std::string msg;
  switch (mode) {
    case Mode::Allow:
      // No code could be had: WeChat reports a failed authorization.
      if (code.empty()) spdlog::error("WeChat stand-in: no authorization code");
      msg = code.empty() ? script_.failureCode : "1";
      break;
    case Mode::Cancel:
      msg = "-3";
      break;
    case Mode::NotInstalled:
      msg = "-1";
      break;
    // Login holds Ask back and Answer sends Allow or Cancel, so Ask is listed here to complete the
    // switch.
    case Mode::Failure:
    case Mode::Ask:
      msg = script_.failureCode;
      break;
  }
  std::string text = ResultJson(msg, code.empty() || mode != Mode::Allow ? "" : code);
  // Recorded before the message goes out, so its receiver already finds it in Answers().
  answers_.push_back(text);
  app->SendMessage(script_.answerObject, script_.answerMethod, text);
}

// The parameters are taken by value because the coroutine outlives the call: references would
// dangle after the wait.
engine::Routine WechatStandin::After(float seconds, std::function<void()> then) {
  co_await engine::WaitSeconds(seconds);
  then();
}

}  // namespace bridge::standin
