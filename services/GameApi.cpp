/*
 * Answers the game client's endpoints: Register ties each path to a method, which checks the
 * call's parameters, asks Storage to read or change the player's data and builds the JSON reply.
 * Login and BindWechat both end in IssueCredentials, and both kinds of packet pass through Split.
 * Levels saved by ContentUpdate are read back by LevelsPassed, which gates the withdrawal tiers.
 * With the captcha setting on, a withdrawal follows GetCaptcha and CheckCaptcha, in that order.
 */
#include "services/GameApi.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "services/AdVerificationId.h"
#include "services/Crypto.h"
#include "services/SigningKeyCodec.h"
#include "services/WechatCode.h"

namespace services {
namespace {

using nlohmann::json;
using Access = ApiRouter::Access;
using Body = ApiRouter::Body;
using Work = ApiRouter::Work;

constexpr int kMaxTextField = 128;

// A plain decimal number as the client writes it ("312", "337999.97", "1E+07"); finite only.
std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  const char* begin = text.data();
  // std::from_chars accepts no leading plus sign, so one is skipped here.
  if (*begin == '+') ++begin;
  double value = 0;
  // The end pointer must reach the end of the text, so "12abc" is refused rather than read as 12.
  // The finite test is needed because from_chars also reads "inf" and "nan".
  auto result = std::from_chars(begin, text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<long long> ParseInteger(const std::string& text) {
  long long value = 0;
  // A value beyond long long sets an error code and gives nullopt. Unlike ParseNumber this takes
  // no leading plus; negative numbers pass, so callers check the range themselves.
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// 10000 coins make one yuan, so 12345 coins are 1.2345.
double Yuan(long long coins) {
  return static_cast<double>(coins) / 10000.0;
}

ApiReply BadParameter() {
  return ApiReply::Error(ApiCode::kBadRequest, "参数错误");
}

// A text field of bounded length; nullopt when it is missing.
std::optional<std::string> Bounded(const std::string* value, std::size_t maxLength, bool& bad) {
  if (value == nullptr) return std::nullopt;
  // An overlong value only raises the flag and is still returned. Callers pass one flag through
  // several fields and must test it before they use any of them. The length is in bytes, not
  // characters.
  if (value->size() > maxLength) bad = true;
  return *value;
}

// Reads document[wrapper][member] and gives 0 when the text does not parse, a step is missing or
// the member is no number, so an empty document slot counts as level 0.
int LevelIn(const std::string& document, const char* wrapper, const char* member) {
  json doc = json::parse(document, nullptr, false);
  if (!doc.is_object() || !doc.contains(wrapper) || !doc[wrapper].is_object()) return 0;
  const json& inner = doc[wrapper];
  if (!inner.contains(member) || !inner[member].is_number()) return 0;
  return inner[member].get<int>();
}

}  // namespace

GameApi::GameApi(Storage& storage, const ServicesSettings& settings, const ServerClock& clock)
    : storage_(storage), settings_(settings), clock_(clock) {}

void GameApi::Register(ApiRouter& router) {
  // Wraps a member function as a router handler. The handler captures this, so the GameApi must
  // outlive every call made through the router.
  auto bind = [this](ApiReply (GameApi::*method)(ApiCall&)) {
    return [this, method](ApiCall& call) { return (this->*method)(call); };
  };
  // The one open route: the client gets its token and signing key from this reply, so it cannot be
  // asked for a signed call yet.
  router.Add("POST", "/login", Access::kOpen, Body::kForm, Work::kWrite, bind(&GameApi::Login));
  router.Add("POST", "/user/bindWechat", Access::kSigned, Body::kForm, Work::kWrite,
             bind(&GameApi::BindWechat));
  router.Add("GET", "/user/info", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::UserInfo));
  router.Add("GET", "/user/content/info", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::ContentInfo));
  router.Add("POST", "/user/content/update", Access::kSigned, Body::kForm, Work::kWrite,
             bind(&GameApi::ContentUpdate));
  router.Add("GET", "/account/info", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::AccountInfo));
  // The kind of work follows what the method does, not the HTTP verb: this GET moves coins, so it
  // is registered as kWrite. The same holds for the other GET routes that change data.
  router.Add("GET", "/account/yesterdayCoin/take", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::TakePiggyBank));
  router.Add("GET", "/account/withdraw/dictionary", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::WithdrawDictionary));
  router.Add("GET", "/account/withdraw/create", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::WithdrawCreate));
  router.Add("GET", "/account/withdraw/list", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::WithdrawList));
  router.Add("GET", "/account/withdraw/times", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::WithdrawTimes));
  router.Add("GET", "/account/withdraw/playList", Access::kSigned, Body::kNone, Work::kRead,
             bind(&GameApi::WithdrawPlayList));
  router.Add("GET", "/user/getCaptchaValue", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::GetCaptcha));
  router.Add("GET", "/user/checkCaptchaValue", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::CheckCaptcha));
  router.Add("GET", "/redPacket/drawAppoint", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::FirstPacket));
  // Registered with a raw body because VideoPacket parses the JSON itself.
  router.Add("POST", "/redPacket/drawAppoint/v2", Access::kSigned, Body::kRaw, Work::kWrite,
             bind(&GameApi::VideoPacket));
  router.Add("GET", "/user/saveEcpm", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::SaveEcpm));
  router.Add("GET", "/user/saveAttrCode", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::SaveAttrCode));
  router.Add("GET", "/event/record/save", Access::kSigned, Body::kNone, Work::kWrite,
             bind(&GameApi::SaveAdEvent));
}

// Keeps the first character and adds two asterisks whatever the length: "Tom" becomes "T**". The
// default name stands in for an empty one, so name[0] exists below.
std::string GameApi::MaskNickname(const std::string& nickname) {
  std::string name = nickname.empty() ? std::string("微信用户") : nickname;
  // Length of the first UTF-8 character.
  auto lead = static_cast<unsigned char>(name[0]);
  // The lead byte gives the length: 0xE5 >> 4 is 0xe, so a character starting with it takes 3
  // bytes. The min keeps a name cut off inside a character within its own size.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : 4;
  return name.substr(0, std::min(length, name.size())) + "**";
}

ApiReply GameApi::IssueCredentials(long long userId, const std::string& token,
                                   const std::string& key) {
  static constexpr char kSelectors[] = {'a', 'b', 'c'};
  // One index picks both the selector letter and the part order, so the two must stay in step and
  // signingKeyPartOrders needs at least three entries. The remainder bounds the index whatever
  // rounding does.
  const std::size_t pick = static_cast<std::size_t>(Crypto::RandomUnit(0, 3)) % 3;
  // The credentials travel in the headers only.
  ApiReply reply = ApiReply::Ok(json{{"token", ""},
                                     {"secret", ""},
                                     {"refreshUid", std::to_string(userId)},
                                     {"s1", ""},
                                     {"s2", ""},
                                     {"s3", ""},
                                     {"s4", ""},
                                     {"s5", ""},
                                     {"s6", ""}});
  // The token goes out in plain here, while Storage was given its SHA-256. The signing key is not
  // sent as it is but as the text SigningKeyCodec assembles from it.
  reply.headers.emplace_back("tk", token);
  reply.headers.emplace_back(
      "st", SigningKeyCodec::Assemble(key, kSelectors[pick], settings_.signingKeyPartOrders[pick]));
  return reply;
}

// Trades a WeChat code for a session. The code is verified first, then token and key are made, and
// Storage receives the identity and the new session in one call, so a refused sign-in hands out no
// credentials.
ApiReply GameApi::Login(ApiCall& call) {
  const std::string* code = call.Form("code");
  if (code == nullptr || code->empty()) return BadParameter();
  auto identity = WechatCode::Verify(*code, settings_.wechatCodeSecret, call.now);
  if (!identity) return ApiReply::Error(ApiCode::kWechatCode, "微信授权失败,请重新登录");
  std::string device = call.request.Header("dv");
  // An overlong device header is dropped instead of refused, so the sign-in goes on without it.
  if (device.size() > kMaxTextField) device.clear();
  const std::string token = Crypto::RandomHex(24);
  const std::string key = SigningKeyCodec::NewKey();
  long long userId = 0;
  // The time passed after the identity lies 60 seconds beyond the code's lifetime, counted from
  // its issue and not from now. SignIn fills userId, which is read after kOk alone.
  auto outcome =
      storage_.SignIn(*identity, identity->issuedAt + WechatCode::kLifetimeSeconds + 60, device,
                      NewSession{Crypto::Sha256Hex(token), key}, call.now, userId);
  if (outcome != SignInOutcome::kOk) {
    return ApiReply::Error(ApiCode::kWechatCode, "微信授权码已失效,请重新登录");
  }
  return IssueCredentials(userId, token, key);
}

// Follows the steps of Login for a player who is already signed in: the identity is bound to
// call.userId, and a new token and key replace the need to sign in again.
ApiReply GameApi::BindWechat(ApiCall& call) {
  const std::string* code = call.Form("code");
  if (code == nullptr || code->empty()) return BadParameter();
  auto identity = WechatCode::Verify(*code, settings_.wechatCodeSecret, call.now);
  if (!identity) return ApiReply::Error(ApiCode::kWechatCode, "微信授权失败,请重试");
  const std::string token = Crypto::RandomHex(24);
  const std::string key = SigningKeyCodec::NewKey();
  auto outcome = storage_.BindWechat(call.userId, *identity,
                                     identity->issuedAt + WechatCode::kLifetimeSeconds + 60,
                                     NewSession{Crypto::Sha256Hex(token), key}, call.now);
  if (outcome == SignInOutcome::kCodeUsed) {
    return ApiReply::Error(ApiCode::kWechatCode, "微信授权码已失效,请重试");
  }
  if (outcome == SignInOutcome::kOpenIdTaken) {
    return ApiReply::Error(ApiCode::kWechatTaken, "该微信已绑定其他账号");
  }
  // An outcome not refused above counts as success, so a refusal added to SignInOutcome needs its
  // own branch before this line.
  return IssueCredentials(call.userId, token, key);
}

ApiReply GameApi::UserInfo(ApiCall& call) {
  auto user = storage_.FindUser(call.userId);
  // A signed call can still name a player Storage does not find; the client is then told to sign
  // in again.
  if (!user) return ApiReply::Error(ApiCode::kNotSignedIn, "登录已失效,请重新登录");
  // City, province, country, sex and referrer are fixed values that keep the answer's shape. The
  // invitation code is the player's id as text.
  return ApiReply::Ok(json{{"nickname", user->nickname},
                           {"headImgUrl", user->headImgUrl},
                           {"city", ""},
                           {"province", ""},
                           {"country", ""},
                           {"sex", "0"},
                           {"invitationCode", std::to_string(user->id)},
                           {"referrer", ""},
                           {"openId", user->openId}});
}

ApiReply GameApi::ContentInfo(ApiCall& call) {
  auto contents = storage_.Contents(call.userId);
  json records = json::object();
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // Slots count from 0 in the array and from 1 in the names, so contents[0] is sent as
    // "content1".
    records["content" + std::to_string(i + 1)] = contents[i];
  }
  return ApiReply::Ok(records);
}

// Stores one or more of the player's documents. All fields are checked before anything is saved,
// so one bad field refuses the whole update.
ApiReply GameApi::ContentUpdate(ApiCall& call) {
  std::vector<std::pair<int, std::string>> documents;
  for (const auto& [key, value] : call.form) {
    int slot = 0;
    // Accepts exactly "content1" to "content8"; the slot stays 0 for another key, which the next
    // test refuses.
    if (key.size() == 8 && key.rfind("content", 0) == 0 && key[7] >= '1' && key[7] <= '8') {
      slot = key[7] - '0';
    }
    // An empty value is allowed without being JSON; other values must parse and stay within the
    // size limit.
    if (slot == 0 || value.size() > kMaxDocumentBytes || (!value.empty() && !json::accept(value))) {
      return BadParameter();
    }
    documents.emplace_back(slot, value);
  }
  if (documents.empty()) return BadParameter();
  // The level the documents claim, read from the stored ones with these written over them.
  int claimed = 0;
  Storage::LevelClaim claimOf;
  // Slots 1 and 3 are the ones ClaimedLevel reads. An update without them leaves claimOf empty, so
  // Storage gets no level claim.
  if (std::any_of(documents.begin(), documents.end(),
                  [](const auto& d) { return d.first == 1 || d.first == 3; })) {
    // The function holds references to local variables, so it must not be kept or called after
    // this method returns.
    claimOf = [&](const std::array<std::string, Storage::kContentSlots>& stored) {
      auto contents = stored;
      for (const auto& [slot, body] : documents)
        contents[static_cast<std::size_t>(slot - 1)] = body;
      // Assigns and returns at once: Storage gets the level, and claimed keeps it for the log line
      // below.
      return claimed = ClaimedLevel(contents);
    };
  }
  bool held = false;
  const auto msPerLevel = static_cast<long long>(settings_.secondsPerLevel * 1000);
  PlausibleLevel level =
      storage_.SaveContents(call.userId, documents, claimOf, msPerLevel, call.nowMs, held);
  // A held level is logged and not reported to the client, which gets the same success reply.
  if (held) {
    spdlog::warn("services: level of player {} held at {} (its documents say {})", call.userId,
                 level.level, claimed);
  }
  return ApiReply::Ok(nullptr);
}

ApiReply GameApi::AccountInfo(ApiCall& call) {
  AccountBalance b = storage_.Account(call.userId, clock_.DayOf(call.now));
  // Withdrawn coins are no longer in coinTotal, so the overall cash adds them back: 25000 coins
  // with 10000 withdrawn give cashTotal 3.5, cashWithdrawAvailable 2.5 and cashWithdraw 1.0.
  return ApiReply::Ok(json{{"cashWithdraw", Yuan(b.withdrawnCoins)},
                           {"cashWithdrawFreeze", 0.0},
                           {"cashTotal", Yuan(b.coinTotal + b.withdrawnCoins)},
                           {"coinTotal", b.coinTotal},
                           {"coinFreezeYesterday", static_cast<double>(b.freezeYesterday)},
                           {"coinFreezeToday", static_cast<double>(b.freezeToday)},
                           {"cashWithdrawAvailable", Yuan(b.coinTotal)},
                           {"coinFreezeYesterdayRmb", Yuan(b.freezeYesterday)},
                           {"coinFreezeTodayRmb", Yuan(b.freezeToday)}});
}

ApiReply GameApi::TakePiggyBank(ApiCall& call) {
  long long taken = storage_.TakeFrozenCoins(call.userId, clock_.DayOf(call.now), call.now);
  // Zero coins is answered as an error, so a success reply carries an amount above zero.
  if (taken <= 0) return ApiReply::Error(ApiCode::kNothingToTake, "暂无可领取的红包券");
  return ApiReply::Ok(json{{"coinAmount", taken}, {"coinAmountRmb", Yuan(taken)}});
}

ApiReply GameApi::WithdrawDictionary(ApiCall&) {
  json list = json::array();
  for (std::size_t i = 0; i < settings_.withdrawTiers.size(); ++i) {
    const WithdrawTier& t = settings_.withdrawTiers[i];
    // The sequence starts at 1 and follows the order of the tiers in the settings, so reordering
    // them there changes what the client receives.
    list.push_back(json{{"withdrawCode", t.withdrawCode},
                        {"withdrawName", t.withdrawName},
                        {"withdrawAmount", t.withdrawAmount},
                        {"withdrawConditionName", t.withdrawConditionName},
                        {"dayLimit", t.dayLimit},
                        {"lifeLimit", t.lifeLimit},
                        {"sequence", static_cast<int>(i + 1)}});
  }
  return ApiReply::Ok(list);
}

// Reads slots 1 and 3, at indexes 0 and 2; copies of 12 and 15 give 15, and an unreadable copy
// counts as 0.
int GameApi::ClaimedLevel(const std::array<std::string, Storage::kContentSlots>& contents) {
  // The level to play is the larger of the two stored copies.
  return std::max(LevelIn(contents[0], "userSave", "curLevel"),
                  LevelIn(contents[2], "levelData", "curLevel_Copy2"));
}

// Uses the level held by Storage and not the documents: level 12 means 11 passed, and level 0
// gives 0 instead of -1.
int GameApi::LevelsPassed(long long userId) {
  // The levels before the plausible one are passed, whatever the documents claim beyond it.
  return std::max(0, storage_.Level(userId).level - 1);
}

// Creates a withdrawal for one tier. The client names the tier and the captcha text; cost, amount
// and limits come from the settings. The level condition is tested here, and the balance, limits
// and captcha come back as outcomes of Storage's Withdraw.
ApiReply GameApi::WithdrawCreate(ApiCall& call) {
  const std::string* code = call.Query("withdrawCode");
  if (code == nullptr) return BadParameter();
  const WithdrawTier* tier = settings_.FindTier(*code);
  if (tier == nullptr) return ApiReply::Error(ApiCode::kWithdrawRefused, "提现档位不存在");
  if (tier->requiredLevel > 0) {
    // With requiredLevel 20 and level 15, 14 levels are passed and the message asks for 6 more. A
    // tier whose requiredLevel is 0 skips this test.
    int passed = LevelsPassed(call.userId);
    if (passed < tier->requiredLevel) {
      ApiReply reply = ApiReply::Error(ApiCode::kWithdrawCondition, "提现条件未满足");
      // This error also carries records, since the count of missing levels has to reach the client
      // beside the general message.
      reply.records =
          json{{"levelError", fmt::format("再通关{}关即可提现", tier->requiredLevel - passed)}};
      return reply;
    }
  }
  const std::string* captcha = call.Query("captchaValue");
  WithdrawOrder order;
  order.userId = call.userId;
  order.tierCode = tier->withdrawCode;
  order.costCoins = tier->CostCoins();
  order.amountYuan = tier->withdrawAmount;
  order.dayLimit = tier->dayLimit;
  order.lifeLimit = tier->lifeLimit;
  order.today = clock_.DayOf(call.now);
  order.now = call.now;
  order.captchaRequired = settings_.withdrawCaptchaRequired;
  // A missing captcha is passed on as empty text and not refused here, because captchaRequired
  // decides whether it matters.
  order.captchaKey = captcha ? *captcha : std::string();
  // The oldest acceptable moment for the captcha, counted back from this call.
  order.captchaNotBefore = call.now - kCaptchaLifetimeSeconds;
  order.underReview = settings_.withdrawalReview;
  switch (storage_.Withdraw(order)) {
    case WithdrawOutcome::kOk:
      return ApiReply::Ok(json{{"withdrawCode", tier->withdrawCode},
                               {"cashAmount", tier->withdrawAmount},
                               {"coinAmount", order.costCoins}});
    case WithdrawOutcome::kNotEnough:
      return ApiReply::Error(ApiCode::kWithdrawRefused, "余额不足,无法提现!");
    case WithdrawOutcome::kDayLimit:
      return ApiReply::Error(ApiCode::kWithdrawRefused, "今日该档位提现次数已用完");
    case WithdrawOutcome::kLifeLimit:
      return ApiReply::Error(ApiCode::kWithdrawRefused, "该档位提现次数已用完");
    case WithdrawOutcome::kCaptchaMissing:
      return ApiReply::Error(ApiCode::kWithdrawRefused, "请先完成滑块验证");
  }
  // Each outcome listed above returns, so this is reached only by a value without a case; a new
  // outcome needs its own message there.
  return BadParameter();
}

ApiReply GameApi::WithdrawList(ApiCall& call) {
  long long page = 1;
  long long size = 10;
  // A missing page or size keeps its default, while one that is unreadable or out of range refuses
  // the call. The upper bounds also keep the later casts to int lossless.
  if (const std::string* p = call.Query("page")) {
    auto v = ParseInteger(*p);
    if (!v || *v < 1 || *v > 100000) return BadParameter();
    page = *v;
  }
  if (const std::string* s = call.Query("size")) {
    auto v = ParseInteger(*s);
    if (!v || *v < 1 || *v > 50) return BadParameter();
    size = *v;
  }
  WithdrawalPage result =
      storage_.Withdrawals(call.userId, static_cast<int>(page), static_cast<int>(size));
  json records = json::array();
  for (const auto& e : result.entries) {
    // The wallet's records show the remark: paid at once "提现成功"; under an operator's
    // review "审核中" until approved ("已到账") or rejected (the operator's reason, refunded).
    std::string status = "已到账";
    std::string remark = "提现成功";
    // The states are tested in order: under review sets both texts, rejected gives the operator's
    // reason or a default, and a remaining entry with a decidedBy was approved by hand. One
    // without it keeps the texts for immediate payment.
    if (e.state == WithdrawalState::kUnderReview) {
      status = remark = "审核中";
    } else if (e.state == WithdrawalState::kRejected) {
      status = "已退回";
      remark = e.reason.empty() ? "提现未通过审核,已退回" : e.reason;
    } else if (!e.decidedBy.empty()) {
      remark = "已到账";
    }
    records.push_back(json{{"bizDate", clock_.DayOf(e.createdAt)},
                           {"cashAmount", e.amountYuan},
                           {"transferStatusDesc", status},
                           {"remark", remark},
                           {"dateTimes", clock_.DateTimeOf(e.createdAt)}});
  }
  // Rounds up: 21 entries at 10 a page give (21 + 9) / 10 = 3 pages, and no entries give 0.
  long long pages = (result.total + size - 1) / size;
  return ApiReply::Ok(json{{"records", records},
                           {"size", size},
                           {"current", page},
                           {"pages", pages},
                           {"total", result.total}});
}

ApiReply GameApi::WithdrawTimes(ApiCall& call) {
  const std::string* code = call.Query("withdrawCode");
  if (code == nullptr) return BadParameter();
  const WithdrawTier* tier = settings_.FindTier(*code);
  if (tier == nullptr) return ApiReply::Error(ApiCode::kBadRequest, "提现档位不存在");
  auto [today, life] =
      storage_.WithdrawCounts(call.userId, tier->withdrawCode, clock_.DayOf(call.now));
  // Both counts are what is left, which is what the wallet shows and checks.
  int lifeLeft = tier->lifeLimit > 0 ? std::max(0, tier->lifeLimit - life) : kUnlimitedTimes;
  // A limit of 0 or less means no limit. The max with 0 covers a count above the limit, as after
  // the limit was lowered in the settings.
  int dayLeft = tier->dayLimit > 0 ? std::max(0, tier->dayLimit - today) : kUnlimitedTimes;
  // The day's count cannot exceed what is left for life: limits of 3 a day and 5 for life with 1
  // and 4 used leave 2 and 1, so dayTimes is 1.
  return ApiReply::Ok(json{{"dayTimes", std::min(dayLeft, lifeLeft)}, {"lifeTimes", lifeLeft}});
}

ApiReply GameApi::WithdrawPlayList(ApiCall&) {
  json list = json::array();
  for (const auto& n : storage_.RecentWithdrawals(20)) {
    // These records come from other players too, so the nickname is masked before it leaves.
    list.push_back(json{{"userName", MaskNickname(n.nickname)}, {"cashAmount", n.amountYuan}});
  }
  return ApiReply::Ok(list);
}

ApiReply GameApi::GetCaptcha(ApiCall& call) {
  // With the captcha off no target is stored, and needCheck 0 goes out with an empty value.
  if (!settings_.withdrawCaptchaRequired) {
    return ApiReply::Ok(json{{"captchaValue", ""}, {"needCheck", 0}});
  }
  // Rounded to four decimals so that the stored target equals the number printed with the same
  // precision below. The range keeps it between 0.25 and 0.85 of the track.
  double target = std::round(Crypto::RandomUnit(0.25, 0.85) * 10000.0) / 10000.0;
  storage_.StartCaptcha(call.userId, target, call.now);
  // The text is the target, eight random hexadecimal digits and the time, joined by underscores
  // and sent as Base64.
  std::string text = fmt::format("{:.4f}_{}_{}", target, Crypto::RandomHex(4), call.now);
  return ApiReply::Ok(json{{"captchaValue", Crypto::Base64Encode(text)}, {"needCheck", 1}});
}

ApiReply GameApi::CheckCaptcha(ApiCall& call) {
  const std::string* value = call.Query("captchaValue");
  if (value == nullptr || value->empty() || value->size() > kMaxTextField) return BadParameter();
  // "r1_r2_answer": the answer is the last part.
  std::size_t last = value->rfind('_');
  // Two underscores are the least that three parts need; the first two parts are not read here.
  if (last == std::string::npos || std::count(value->begin(), value->end(), '_') < 2) {
    return BadParameter();
  }
  // "x_y_0.43" gives the answer 0.43. The whole text goes to Storage beside the number, and
  // WithdrawCreate later passes its own captchaValue there as the captcha key.
  auto answer = ParseNumber(value->substr(last + 1));
  if (!answer) return BadParameter();
  // 0.01 of the track either way; the small extra absorbs the decimal text of a float.
  bool passed = storage_.PassCaptcha(call.userId, *answer, 0.01 + 1e-6, *value,
                                     call.now - kCaptchaLifetimeSeconds, call.now);
  if (!passed) return ApiReply::Error(ApiCode::kCaptchaFailed, "验证失败,请重试");
  return ApiReply::Ok(json{{"pass", true}});
}

PacketGrant GameApi::Split(long long coins) const {
  auto freeze =
      static_cast<long long>(std::floor(static_cast<double>(coins) * settings_.coinFreezeFraction));
  return PacketGrant{coins - freeze, freeze};
}

ApiReply GameApi::FirstPacket(ApiCall& call) {
  const std::string* amountText = call.Query("amount");
  auto amount = amountText ? ParseNumber(*amountText) : std::nullopt;
  // The range is tested on the double before it is cast, so the cast to long long gets a value
  // within the configured maximum.
  if (!amount || *amount < 1 || *amount > static_cast<double>(settings_.firstPacketMaxCoins)) {
    return ApiReply::Error(ApiCode::kPacketRefused, "红包金额无效");
  }
  PacketGrant grant = Split(static_cast<long long>(std::floor(*amount)));
  // Storage decides whether the packet is still open to this player; an outcome other than
  // kGranted is answered as already taken.
  if (storage_.GrantFreePacket(call.userId, grant, clock_.DayOf(call.now), call.now) !=
      GrantOutcome::kGranted) {
    return ApiReply::Error(ApiCode::kFirstPacketTaken, "新人红包已领取");
  }
  return ApiReply::Ok(json{{"coinAmount", grant.coins},
                           {"coinFreeze", grant.freeze},
                           {"coinAmountRmb", Yuan(grant.coins)},
                           {"coinFreezeRmb", Yuan(grant.freeze)}});
}

// Grants the packet for a watched video. The ad verification id must verify, the amount must fit
// the eCPM that id carries, and Storage must accept the id; after that the coins are split as for
// the first packet.
ApiReply GameApi::VideoPacket(ApiCall& call) {
  json body = json::parse(call.request.body, nullptr, false);
  if (!body.is_object() || !body.contains("stid") || !body["stid"].is_string() ||
      !body.contains("amount")) {
    return BadParameter();
  }
  std::optional<double> amount;
  // The amount may come as text or as a number; another JSON type leaves it empty and is refused
  // below.
  if (body["amount"].is_string()) {
    amount = ParseNumber(body["amount"].get<std::string>());
  } else if (body["amount"].is_number()) {
    amount = body["amount"].get<double>();
  }
  if (!amount) return BadParameter();

  // A refused reward is a success envelope with awardFlag false and the reason in msg, while a
  // malformed request gets an error envelope. Clients must therefore read awardFlag and not the
  // code alone.
  auto refused = [](const char* why) {
    ApiReply reply = ApiReply::Ok(json{{"coinAmount", 0}, {"coinFreeze", 0}, {"awardFlag", false}});
    reply.msg = why;
    return reply;
  };
  auto verification = AdVerificationId::Verify(body["stid"].get<std::string>(),
                                               settings_.adVerificationSecret, call.now);
  if (!verification) return refused("视频校验未通过");
  // The packet may not exceed what the ad's eCPM pays at the largest ratio (one coupon of slack
  // for the client's single-precision sum).
  double cap = verification->ecpm / 1000.0 * 6.5 * 10000.0 * settings_.redPacketMaxNetRatio + 1.0;
  // With an eCPM of 100 and a redPacketMaxNetRatio of 0.5 the cap is 0.1 * 6.5 * 10000 * 0.5 + 1 =
  // 3251 coins.
  if (*amount < 1 || *amount > cap) return refused("红包金额与视频收益不符");
  PacketGrant grant = Split(static_cast<long long>(std::floor(*amount)));
  // The id goes along with a time 60 seconds beyond its lifetime, counted from its issue, and a
  // result other than kGranted is answered as a reward already given.
  if (storage_.GrantVerifiedPacket(call.userId, grant, verification->id,
                                   verification->issuedAt + AdVerificationId::kLifetimeSeconds + 60,
                                   clock_.DayOf(call.now), call.now) != GrantOutcome::kGranted) {
    return refused("该视频奖励已发放");
  }
  return ApiReply::Ok(json{{"coinAmount", grant.coins},
                           {"coinFreeze", grant.freeze},
                           {"awardFlag", true},
                           {"coinAmountRmb", Yuan(grant.coins)},
                           {"coinFreezeRmb", Yuan(grant.freeze)}});
}

ApiReply GameApi::SaveEcpm(ApiCall& call) {
  // Separates missing from wrong: an absent parameter gives nullopt and leaves the flag alone,
  // while an unreadable or negative one raises it.
  auto readNumber = [&](const char* key, bool& bad) -> std::optional<double> {
    const std::string* text = call.Query(key);
    if (text == nullptr) return std::nullopt;
    auto v = ParseNumber(*text);
    if (!v || *v < 0) bad = true;
    return v;
  };
  bool bad = false;
  auto ecpm = readNumber("ecpm", bad);
  auto first = readNumber("userFirstecpm", bad);
  std::optional<long long> levels;
  if (const std::string* text = call.Query("levels")) {
    levels = ParseInteger(*text);
    if (!levels || *levels < 0) bad = true;
  }
  // One of the three values is enough, but a single bad one refuses the call before anything is
  // saved. Absent ones reach Storage as empty optionals.
  if (bad || (!ecpm && !first && !levels)) return BadParameter();
  storage_.SaveEcpm(call.userId, ecpm, first, levels);
  return ApiReply::Ok(nullptr);
}

ApiReply GameApi::SaveAttrCode(ApiCall& call) {
  bool bad = false;
  auto attrCode = Bounded(call.Query("attrCode"), 64, bad);
  auto adid = Bounded(call.Query("adid"), kMaxTextField, bad);
  auto type = Bounded(call.Query("attributionType"), 32, bad);
  // The attribution type alone is not enough; it needs an attrCode or an adid beside it.
  if (bad || (!attrCode && !adid)) return BadParameter();
  storage_.SaveAttribution(call.userId, attrCode, adid, type);
  return ApiReply::Ok(nullptr);
}

ApiReply GameApi::SaveAdEvent(ApiCall& call) {
  bool bad = false;
  auto type = Bounded(call.Query("eventType"), 64, bad);
  auto slot = Bounded(call.Query("adSlotId"), kMaxTextField, bad);
  // The eCPM is recorded as the text the client sent, bounded in length and not parsed, unlike in
  // SaveEcpm.
  auto ecpm = Bounded(call.Query("ecpm"), 32, bad);
  auto data = Bounded(call.Query("incentiveAdvertisingData"), 64, bad);
  // The event type is the one required field; the others are stored as empty text when absent.
  if (bad || !type || type->empty()) return BadParameter();
  storage_.RecordAdEvent(call.userId, AdEventRecord{*type, slot.value_or(""), ecpm.value_or(""),
                                                    data.value_or(""), call.now});
  return ApiReply::Ok(nullptr);
}

}  // namespace services
