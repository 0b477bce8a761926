/*
 * Handles one open endpoint in a fixed order: field shapes, package, signature, then the name and
 * card number. Failures of the first three are error codes, whereas a bad name or number is a
 * successful reply with valid 0 and a message for the player. Nothing is stored, and the server
 * clock supplies the day used for both the card check and the age.
 */
#include "services/AntiAddictionApi.h"

#include <nlohmann/json.hpp>

#include "services/Crypto.h"
#include "services/IdentityCard.h"

namespace services {
namespace {

using nlohmann::json;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so two Chinese characters of
// three bytes each count as 2, not 6.
std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) ++count;
  }
  return count;
}

// Both dates need a four-digit year and zero-padded month and day from position 5, so that text
// order is date order. Born 2006-05-20, a player is 17 on 2024-05-19 and 18 the day after.
int AgeOn(const std::string& birthday, const std::string& today) {
  int years = std::stoi(today.substr(0, 4)) - std::stoi(birthday.substr(0, 4));
  if (today.substr(5) < birthday.substr(5)) --years;
  return years;
}

// The player's message for a number that failed a check; "" for a valid one.
std::string FaultMessage(IdentityCard::Fault fault) {
  // Check takes an empty message as success, so a new fault needs a non-empty text.
  switch (fault) {
    case IdentityCard::Fault::kNone:
      return "";
    case IdentityCard::Fault::kLength:
      return "身份证号码应为18位";
    case IdentityCard::Fault::kCharacters:
      return "身份证号码只能由数字和末位的X组成";
    case IdentityCard::Fault::kRegion:
      return "身份证号码的地区码有误";
    case IdentityCard::Fault::kBirthDate:
      return "身份证号码中的出生日期有误";
    case IdentityCard::Fault::kCheckCharacter:
      return "身份证号码校验位有误";
  }
  return "身份证号码有误";
}

}  // namespace

AntiAddictionApi::AntiAddictionApi(const ServicesSettings& settings, const ServerClock& clock)
    : settings_(settings), clock_(clock) {}

void AntiAddictionApi::Register(ApiRouter& router) {
  router.Add("POST", "/anti/identity/check", ApiRouter::Access::kOpen, ApiRouter::Body::kRaw,
             ApiRouter::Work::kRead, [this](ApiCall& call) { return Check(call); });
}

ApiReply AntiAddictionApi::Check(ApiCall& call) {
  json body = json::parse(call.request.body, nullptr, false);
  const char* keys[] = {"packageName", "name", "cardNo", "shushuDistinctId", "sign"};
  if (!body.is_object()) return ApiReply::Error(ApiCode::kBadRequest, "请求内容格式错误");
  for (const char* key : keys) {
    if (!body.contains(key) || !body[key].is_string() ||
        body[key].get<std::string>().size() > 256) {
      return ApiReply::Error(ApiCode::kBadRequest, "参数错误");
    }
  }
  const std::string packageName = body["packageName"].get<std::string>();
  const std::string name = body["name"].get<std::string>();
  const std::string cardNo = body["cardNo"].get<std::string>();
  const std::string distinctId = body["shushuDistinctId"].get<std::string>();
  std::string sign = body["sign"].get<std::string>();
  // Lets a signature sent in upper-case hex match the computed digest.
  for (char& c : sign) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  if (packageName != settings_.antiAddictionPackageId) {
    return ApiReply::Error(ApiCode::kWrongPackage, "应用未注册");
  }
  // The order of the parts is fixed by the signature: key, package, name, card number, distinct
  // id, each as received.
  std::string expected =
      Crypto::Md5Hex(settings_.antiAddictionKey + packageName + name + cardNo + distinctId);
  if (!Crypto::ConstantTimeEquals(expected, sign)) {
    return ApiReply::Error(ApiCode::kBadSignature, "签名错误");
  }
  const std::string today = clock_.DayOf(clock_.NowSeconds());
  // Nothing of the request is kept or logged: the answer is all that leaves this step.
  std::string problem;
  IdentityCard::Verdict verdict;
  std::size_t nameLength = CodePoints(name);
  // Only the first problem found is reported, and the card number is not examined until the name
  // passes.
  if (name.empty()) {
    problem = "请输入真实姓名";
  } else if (nameLength < 2 || nameLength > 20 || name.size() > 64) {
    problem = "姓名应为2至20个字";
  } else if (cardNo.empty()) {
    problem = "请输入身份证号码";
  } else {
    verdict = IdentityCard::Check(cardNo, today);
    problem = FaultMessage(verdict.fault);
  }
  if (!problem.empty()) {
    ApiReply reply = ApiReply::Ok(json{{"valid", 0}, {"birthday", ""}, {"adult", false}});
    reply.msg = problem;
    return reply;
  }
  // An empty problem means the last branch ran, so verdict holds the birthday of a valid number.
  ApiReply reply = ApiReply::Ok(json{{"valid", 1},
                                     {"birthday", verdict.birthday},
                                     {"adult", AgeOn(verdict.birthday, today) >= 18}});
  reply.msg = "认证成功";
  return reply;
}

}  // namespace services
