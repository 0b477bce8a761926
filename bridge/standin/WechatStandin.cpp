#include "bridge/standin/WechatStandin.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/App.h"

namespace bridge::standin {

namespace {
constexpr size_t kMaxAccount = 64;
constexpr size_t kMaxNicknameBytes = 64;

std::string Hex(const unsigned char* data, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

std::string Base64Url(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(abc[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(abc[(acc << (6 - bits)) & 63]);
  return out;
}

// At most max bytes of UTF-8, never cutting a character in two.
std::string CutUtf8(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool ValidAccount(const std::string& account) {
  if (account.empty() || account.size() > kMaxAccount) return false;
  return std::all_of(account.begin(), account.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}
}  // namespace

WechatStandin* WechatStandin::Current() {
  if (!engine::App::Current()) return nullptr;
  return java::JavaEnv::Get().Standin<WechatStandin>(kWechatClass);
}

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

std::string WechatStandin::Account() const {
  if (!script_.account.empty()) return script_.account;
  // One account per data folder: the same device signs in as the same player.
  engine::App* app = engine::App::Current();
  const std::string folder = app ? app->PersistentDataPath() : std::string();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(folder.data(), folder.size(), digest, &len, EVP_sha256(), nullptr);
  return "device-" + Hex(digest, std::min<unsigned int>(len, 8));
}

std::string WechatStandin::MakeCode() const {
  engine::App* app = engine::App::Current();
  const std::string secret = app ? app->SettingString("wechatCodeSecret") : std::string();
  const std::string account = Account();
  if (secret.empty() || !ValidAccount(account)) return "";
  unsigned char nonce[16];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return "";
  // WeChat's clock, not the game's: the services check the time against their own.
  const long long issuedAt = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
  const std::string body = "wx1." + account + "." +
                           Base64Url(CutUtf8(script_.nickname, kMaxNicknameBytes)) + "." +
                           std::to_string(issuedAt) + "." + Hex(nonce, sizeof nonce);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int macLen = 0;
  if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
            reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &macLen))
    return "";
  return body + "." + Hex(mac, macLen);
}

std::string WechatStandin::ResultJson(Mode mode) const {
  std::string msg, data;
  switch (mode) {
    case Mode::Allow:
      data = MakeCode();
      if (data.empty()) {
        // No code can be made: WeChat reports a failed authorization.
        spdlog::error("WeChat stand-in: no authorization code (wechatCodeSecret or account)");
        msg = script_.failureCode;
      } else {
        msg = "1";
      }
      break;
    case Mode::Cancel:
      msg = "-3";
      break;
    case Mode::NotInstalled:
      msg = "-1";
      break;
    case Mode::Failure:
    case Mode::Ask:
      msg = script_.failureCode;
      break;
  }
  return nlohmann::json{{"msg", msg}, {"data", data}}.dump();
}

void WechatStandin::Login() {
  if (script_.mode == Mode::Ask) {
    ++waiting_;
    return;
  }
  Send(script_.mode, script_.delaySeconds);
}

void WechatStandin::Answer(bool allow) {
  for (; waiting_ > 0; --waiting_) Send(allow ? Mode::Allow : Mode::Cancel, 0);
}

void WechatStandin::Send(Mode mode, float delaySeconds) {
  engine::App* app = engine::App::Current();
  if (!app) return;
  std::string text = ResultJson(mode);
  answers_.push_back(text);
  if (delaySeconds <= 0) {
    app->SendMessage(script_.answerObject, script_.answerMethod, text);
    return;
  }
  java::JavaEnv::Get().StartRoutine(
      DeliverLater(delaySeconds, script_.answerObject, script_.answerMethod, std::move(text)));
}

engine::Routine WechatStandin::DeliverLater(float seconds, std::string object, std::string method,
                                            std::string text) {
  co_await engine::WaitSeconds(seconds);
  if (engine::App* app = engine::App::Current()) app->SendMessage(object, method, text);
}

}  // namespace bridge::standin
