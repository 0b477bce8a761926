/*
 * Issues the game's server calls and applies their replies to the player record, the screens and
 * the analytics. Get and Post start a CWebRequest coroutine with a member function as handler, and
 * Reply wraps that handler so that a success also sends content saves that failed earlier.
 * Handlers often start the next step themselves: a login starts the four sign-in loads, and a
 * reward or withdrawal raises refresh flags and reloads the account, whose handler then redraws
 * the views. Progress of the sign-in load is kept in needLoadOk, loadOkNum and errorNum.
 */
#include "game/server/NetworkManager.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>

#include "engine/App.h"
#include "game/ads/Analytics.h"
#include "game/analytics/CAnalytics.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/NetUrl.h"
#include "game/server/RecordReader.h"
#include "game/server/RedPacketRecords.h"
#include "game/server/webRet.h"
#include "game/util/CFunc.h"

NetworkManager* NetworkManager::inst = nullptr;

namespace {

constexpr const char* kNetworkTip = "网络异常,请稍后再试!";
constexpr const char* kPacketHint = "网络异常,请稍后重试!";

// May be null, so the handlers test the result before they write to it.
UserDataStorage* PlayerRecord() {
  return UserDataStorage::inst;
}

}  // namespace

void NetworkManager::InitNetworkManager() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

// ---- sending ----

WebSaveQueBack NetworkManager::Reply(Handler handler) {
  // The handler runs first, so a document it sends itself is already in flight when
  // ResendFailedContents looks for waiting ones. A null handler suits uploads whose answer is not
  // used.
  return [this, handler](int32_t code, const std::string& msg, const nlohmann::json& records,
                         const nlohmann::json& customParam) {
    if (handler) (this->*handler)(code, msg, records, customParam);
    // The server answers again: whatever could not be stored goes now.
    if (webRet::ok(code)) ResendFailedContents();
  };
}

void NetworkManager::Get(const char* path, nlohmann::ordered_json query, Handler handler,
                         nlohmann::json customParam) {
  CWebRequest* web = CWebRequest::inst;
  if (!web) {
    // Without the request layer no reply can come: the call fails like one that got none.
    if (handler) (this->*handler)(404, "", nullptr, customParam);
    return;
  }
  StartRoutine(web->GetQueue(std::move(query), path, Reply(handler), std::move(customParam)));
}

void NetworkManager::Post(const char* path, nlohmann::ordered_json body, Handler handler,
                          nlohmann::json customParam) {
  CWebRequest* web = CWebRequest::inst;
  if (!web) {
    // This runs before Post returns, unlike a real reply, so a caller has to set its own state
    // before it calls Post. The same holds for Get.
    if (handler) (this->*handler)(404, "", nullptr, customParam);
    return;
  }
  StartRoutine(web->PostQueue(std::move(body), path, Reply(handler), std::move(customParam)));
}

void NetworkManager::CountLoadError() {
  // Failures outside a sign-in load are not counted; the handlers are shared with ordinary
  // refreshes.
  if (needLoadOk) errorNum += 1;
}

// ---- requests ----

void NetworkManager::StartSignInLoad() {
  // The flag and counters are set before the requests go out, because a request can fail inside
  // the call and be counted at once. When the four loads go well, loadOkNum reaches 4.
  needLoadOk = true;
  loadOkNum = 0;
  errorNum = 0;
  GetUserInfo();
  GetUserAccountInfo();
  GetUserContentInfo();
  GetWithdrawDic();
}

void NetworkManager::WxLogin(const std::string& code) {
  // Emptied first, so the result of an earlier login cannot pass for this one while the reply is
  // pending.
  back.reset();
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["code"] = code;
  Post(NetUrl::wxLoginUrl, std::move(body), &NetworkManager::OnWXLoginBack);
}

void NetworkManager::GetUserInfo() {
  userInfo.reset();
  Get(NetUrl::userInfoUrl, nullptr, &NetworkManager::ReadUSerInfo);
}

void NetworkManager::GetUserContentInfo() {
  // The loop below passes over saves in flight: their queued text is dealt with when they return.
  userContent.reset();
  // The documents read now replace the record, so saves that failed before are stale.
  for (ContentSave& save : contentSaves_)
    if (!save.inFlight) save.unsent.reset();
  Get(NetUrl::userContentUrl, nullptr, &NetworkManager::ReadUserContentInfo);
}

void NetworkManager::SetUserContentInfo(int32_t contentIndex, const std::string& content) {
  // Slot 0 is not used, so the index equals the number in the member name: 2 goes out as content2.
  // An index outside the slots is ignored.
  if (contentIndex < 1 || contentIndex >= static_cast<int32_t>(contentSaves_.size())) return;
  ContentSave& save = contentSaves_[static_cast<size_t>(contentIndex)];
  if (save.inFlight) {
    // One text waits per document, and a newer one replaces it. With A in flight and B then C
    // saved, C is sent after A and B is skipped, which is enough because each save holds the full
    // document.
    save.unsent = content;  // goes when the one on its way has returned
    return;
  }
  SendContent(contentIndex, content);
}

// Sends one document and marks its slot busy until the answer is in. The text is taken by value
// because callers pass *unsent, which is reset below; a reference would be left pointing at a
// destroyed string.
void NetworkManager::SendContent(int32_t contentIndex, std::string content) {
  ContentSave& save = contentSaves_[static_cast<size_t>(contentIndex)];
  save.inFlight = true;
  save.unsent.reset();
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["content" + std::to_string(contentIndex)] = content;
  // Settles the slot when the answer arrives. It is handed to PostQueue directly instead of
  // through Reply, so it has to trigger the resend of the other documents itself.
  auto done = [this, contentIndex, content](int32_t code, const std::string&, const nlohmann::json&,
                                            const nlohmann::json&) {
    const bool stored = webRet::ok(code);
    ContentSave& s = contentSaves_[static_cast<size_t>(contentIndex)];
    // Cleared before the SendContent below, which sets it again; the other way round a running
    // save would look idle.
    s.inFlight = false;
    // A newer text already waiting wins over the one that failed.
    if (!stored && !s.unsent) s.unsent = content;  // kept for the next chance
    // After a failure a waiting text goes out at once only if it differs from the one that failed.
    // The failed text itself stays in unsent until another request succeeds, so a dead connection
    // does not cause an endless loop of sends.
    if (stored || s.unsent != content) {
      if (s.unsent) SendContent(contentIndex, *s.unsent);
    }
    // The slot just handled is skipped if it was sent again above, because it is in flight.
    if (stored) ResendFailedContents();
  };
  CWebRequest* web = CWebRequest::inst;
  if (!web) {
    // With no request layer the save counts as failed right here, which leaves the text in unsent
    // for later.
    done(404, "", nullptr, nullptr);
    return;
  }
  StartRoutine(web->PostQueue(std::move(body), NetUrl::userContentUpdateUrl, done));
}

void NetworkManager::ResendFailedContents() {
  for (size_t i = 1; i < contentSaves_.size(); ++i) {
    ContentSave& save = contentSaves_[i];
    // A slot in flight is left out, since its own answer takes care of the waiting text.
    if (!save.inFlight && save.unsent) SendContent(static_cast<int32_t>(i), *save.unsent);
  }
}

void NetworkManager::GetUserAccountInfo() {
  Get(NetUrl::userAccountInfoUrl, nullptr, &NetworkManager::ReadUserAccountInfo);
}

void NetworkManager::GetWithdrawDic() {
  Get(NetUrl::getWithdrawDicUrl, nullptr, &NetworkManager::ReadWithdrawDic);
}

void NetworkManager::GetPiggyBankCoin() {
  Get(NetUrl::getPiggyCoinUrl, nullptr, &NetworkManager::ReadGetPiggyBank);
}

// Asks for the withdrawal of one tier. The tier's number and amount travel as customParam, because
// ReadWithdrawResult needs them for analytics and does not take them from the reply.
void NetworkManager::CreatWithdraw(const WithdrawRecords& withdraw) {
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["withdrawCode"] = withdraw.withdrawCode;
  // A captcha answer is used for one withdrawal: it goes into the query and is cleared, so the
  // next request starts without it.
  if (!realKey.empty()) {
    query["captchaValue"] = realKey;
    realKey.clear();
  }
  nlohmann::json custom = {{"index", withdraw.sequence}, {"amount", withdraw.withdrawAmount}};
  Get(NetUrl::postWithdrawUrl, std::move(query), &NetworkManager::ReadWithdrawResult,
      std::move(custom));
}

void NetworkManager::GetWithdrawalsRecord(int32_t page, int32_t size) {
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["page"] = std::to_string(page);
  query["size"] = std::to_string(size);
  Get(NetUrl::getWithdrawalsUrl, std::move(query), &NetworkManager::ReadWithdrawalsRecord);
}

// The index is handed back untouched with the reply and tells ReadWithdrawTimes which tier to
// update.
void NetworkManager::GetWithdrawTimes(const std::string& withdrawCode, int32_t index) {
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["withdrawCode"] = withdrawCode;
  Get(NetUrl::withdrawTimes, std::move(query), &NetworkManager::ReadWithdrawTimes,
      nlohmann::json{{"index", index}});
}

void NetworkManager::GetCaptchaValue() {
  Get(NetUrl::getCaptchaValue, nullptr, &NetworkManager::ReadCaptchaValue);
}

void NetworkManager::CheckCaptchaValue(const std::string& value) {
  engine::Random& random = CFunc::randomn;
  const float r1 = random.Range(0.f, 2.f);
  const float r2 = random.Range(2.f, 4.f);
  // Two random numbers, from the ranges 0 to 2 and 2 to 4, stand before the player's value, joined
  // by "_". The text is kept in realKey so that the next CreatWithdraw sends exactly what was
  // checked here.
  realKey = CFunc::NumberText(r1) + "_" + CFunc::NumberText(r2) + "_" + value;
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["captchaValue"] = realKey;
  Get(NetUrl::checkCaptchaValue, std::move(query), &NetworkManager::GetCheckCaptchaResult);
}

void NetworkManager::AddRedPacketToUser(float value) {
  // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
  if (!(value > 0)) {
    if (screens) screens->ShowTips(kNetworkTip);
    return;
  }
  // One request at a time: a second press while the answer is pending does nothing.
  if (freePacketOut_) return;
  // Set before Get, because without a request layer the handler runs inside Get and clears the
  // flag; setting it afterwards would block later packets.
  freePacketOut_ = true;
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["amount"] = CFunc::NumberText(value);
  Get(NetUrl::addRedPacketUrl, std::move(query), &NetworkManager::AddRedPacketCallBack);
}

void NetworkManager::AddRedPacketToUserV2(float value, const std::string& stid) {
  // A new packet replaces whatever retry of an earlier one was still waiting.
  if (packetRetry_) StopRoutine(packetRetry_);
  // Forgets the handle of the stopped routine, so it is not stopped a second time.
  packetRetry_ = {};
  // Counts the sends of this packet, the one below included. It is this class's own counter, apart
  // from the transport retries in CWebRequest.
  retryTimes = 1;
  // Kept as a member so that RetryPacket can send the same amount and stid again.
  addPacketDic = nlohmann::ordered_json::object();
  addPacketDic["amount"] = CFunc::NumberText(value);
  addPacketDic["stid"] = stid;
  Post(NetUrl::addRedPacketUrlV2, addPacketDic, &NetworkManager::AddRedPacketV2Callback);
}

void NetworkManager::OnUploadUserEcpm(double val) {
  // No handler, so a failed upload is dropped, while a success still lets Reply send waiting
  // content saves.
  Get(NetUrl::saveEcpm, nlohmann::ordered_json{{"ecpm", CFunc::NumberText(val)}}, nullptr);
}

void NetworkManager::OnUploadUserFirstRewardEcpm(double val) {
  Get(NetUrl::saveEcpm, nlohmann::ordered_json{{"userFirstecpm", CFunc::NumberText(val)}}, nullptr);
}

void NetworkManager::OnUploadUserLevel(int32_t level) {
  Get(NetUrl::saveEcpm, nlohmann::ordered_json{{"levels", std::to_string(level)}}, nullptr);
}

void NetworkManager::GetWithdrawPlayList() {
  Get(NetUrl::withdrawPlayList, nullptr, &NetworkManager::ReadWithdrawPlayList);
}

void NetworkManager::UploadUserAttrCode(const std::string& code) {
  Get(NetUrl::SaveAttrCode, nlohmann::ordered_json{{"attrCode", code}}, nullptr);
}

// Goes to the same path as UploadUserAttrCode, with the ad id and attribution type as fields
// instead of the code.
void NetworkManager::UploadUserAdid(const std::string& adid, const std::string& type) {
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["adid"] = adid;
  query["attributionType"] = type;
  Get(NetUrl::SaveAttrCode, std::move(query), nullptr);
}

void NetworkManager::UploadUserAdInfo(const std::string& instanceId, const std::string& ecpm,
                                      double clickNum) {
  nlohmann::ordered_json query = nlohmann::ordered_json::object();
  query["eventType"] = "incentiveAdvertising";
  query["adSlotId"] = instanceId;
  query["ecpm"] = ecpm;
  query["incentiveAdvertisingData"] = CFunc::NumberText(clickNum);
  Get(NetUrl::userADInfo, std::move(query), nullptr);
}

// ---- replies ----

void NetworkManager::OnWXLoginBack(int32_t code, const std::string&, const nlohmann::json& records,
                                   const nlohmann::json&) {
  // A failed exchange leaves the login screen as it was, and says so.
  if (!webRet::ok(code) || !(back = RecordReader::Read<WXCallBack>(records))) {
    // Reached for a refused code as well as for a success whose records could not be read into
    // back.
    if (screens) {
      screens->HideLoadUI();
      screens->ShowHint(kNetworkHint);
    }
    return;
  }
  if (screens) screens->LoginShowLoading(false);
  // Comes before LoginStartLoading, so the loading screen starts with counters already reset for
  // this load.
  StartSignInLoad();
  if (screens) screens->LoginStartLoading();
}

void NetworkManager::ReadUSerInfo(int32_t code, const std::string&, const nlohmann::json& records,
                                  const nlohmann::json&) {
  if (!webRet::ok(code)) {
    CountLoadError();
    return;
  }
  userInfo = RecordReader::Read<UserInfoRecords>(records);
  if (!userInfo) {
    spdlog::error("用户信息获取失败");
    return;
  }
  // The player's name, picture and id are copied over, so later code can read them from the record
  // without the reply.
  if (UserDataStorage* record = PlayerRecord()) {
    record->userName = userInfo->nickname;
    record->avatarUrl = userInfo->headImgUrl;
    record->userID = userInfo->invitationCode;
  }
  // Sign-out needs the open id of the signed-in player.
  if (UserData* legacy = UserData::inst;
      legacy && !userInfo->openId.empty() && legacy->userOpenID.get() != userInfo->openId)
    legacy->userOpenID = userInfo->openId;
  if (needLoadOk) loadOkNum += 1;
}

// Applies the three stored documents to the player record. Each is tried on its own, so one that
// cannot be applied does not keep the others from loading.
void NetworkManager::ReadUserContentInfo(int32_t code, const std::string&,
                                         const nlohmann::json& records, const nlohmann::json&) {
  if (!webRet::ok(code)) {
    CountLoadError();
    return;
  }
  // A success without a record (null) is as unreadable as one of the wrong shape.
  userContent = RecordReader::Read<UserContentInfoRecords>(records);
  if (!userContent) {
    CountLoadError();
    return;
  }
  UserDataStorage* record = PlayerRecord();
  if (!record) return;
  // During a sign-in load each document that fails adds one to errorNum; content2 is tried only
  // when the record asks for temporary data.
  if (!record->ApplyUserSave(userContent->content1)) CountLoadError();
  if (record->needLoadTempotatyData && !record->ApplyTemporary(userContent->content2))
    CountLoadError();
  if (!record->ApplyUserLevel(userContent->content3)) CountLoadError();
  // An error counted earlier in the load, even by another of its requests, keeps this success from
  // being counted.
  if (needLoadOk && errorNum <= 0) loadOkNum += 1;
}

// Serves the sign-in load and the later refreshes alike. Callers raise a needRefresh flag before
// they ask for the account; a failed reply returns early and leaves the flags up, so the next good
// one still redraws those views.
void NetworkManager::ReadUserAccountInfo(int32_t code, const std::string&,
                                         const nlohmann::json& records, const nlohmann::json&) {
  if (!webRet::ok(code)) {
    CountLoadError();
    return;
  }
  auto account = RecordReader::Read<UserAccountInfo>(records);
  if (!account) {
    spdlog::error("用户账户信息错误");
    CountLoadError();
    return;
  }
  // The record is updated before the views are refreshed, so a view that reads it finds the new
  // amounts.
  if (UserDataStorage* record = PlayerRecord()) {
    record->userAmount = account->cashWithdrawAvailable;
    record->userCoinsNum = account->coinTotal;
    record->userYestodayPiggyNum = account->coinFreezeYesterday;
    record->userTodayPiggyNum = account->coinFreezeToday;
  }
  if (needRefreshPiggyUI) {
    if (screens) screens->RefreshPiggBankUI();
    // Lowered even when there are no screens, so an old wish to redraw does not linger.
    needRefreshPiggyUI = false;
    if (screens) screens->HideLoadUI();
  }
  if (needRefreshUserAccount) {
    if (screens) screens->RefreshUserAmount();
    needRefreshUserAccount = false;
  }
  if (needRefreshWithdrawUI) {
    if (screens) screens->RefreshWithdrawDic();
    needRefreshWithdrawUI = false;
  }
  if (screens) screens->RefreshAmouont();
  if (CAnalytics::inst) {
    CAnalytics::inst->UserAmountNum();
    CAnalytics::inst->UserTotalWithdrawNum(account->cashWithdraw);
  }
  if (needLoadOk && errorNum <= 0) loadOkNum += 1;
}

void NetworkManager::ReadWithdrawDic(int32_t code, const std::string&,
                                     const nlohmann::json& records, const nlohmann::json&) {
  if (!webRet::ok(code)) {
    CountLoadError();
    return;
  }
  auto tiers = RecordReader::ReadList<WithdrawRecords>(records);
  if (!tiers) {
    spdlog::error("提现字典信息错误");
    CountLoadError();
    return;
  }
  // Numbers the tiers from 1 in the order of the reply, replacing a number that came with it.
  // ReadWithdrawTimes relies on this count, where the first tier is 1.
  for (size_t i = 0; i < tiers->size(); ++i) (*tiers)[i].sequence = static_cast<int32_t>(i + 1);
  // Replaced only after a full read, so a bad reply leaves the earlier tier list in place.
  withdrawDic = std::move(tiers);
  if (needLoadOk && errorNum <= 0) loadOkNum += 1;
}

void NetworkManager::ReadGetPiggyBank(int32_t code, const std::string&, const nlohmann::json&,
                                      const nlohmann::json&) {
  // A failed take changes nothing; the player may press again once the busy view is gone.
  if (!webRet::ok(code)) {
    if (screens) screens->HideLoadUI();
    SayIfUnreachable(code);
    return;
  }
  // Tells ReadUserAccountInfo to redraw the piggy bank and the balance and to hide the busy view,
  // once the new amounts have arrived.
  needRefreshPiggyUI = true;
  needRefreshUserAccount = true;
  GetUserAccountInfo();
  if (UserDataStorage* record = PlayerRecord()) {
    // Raised before the save, so the saved contents include this take.
    record->totalPiggyGetNum += 1;
    record->SaveUserContentsToNetwork();
  }
  if (CAnalytics::inst) CAnalytics::inst->UserPiggyGetNum();
}

void NetworkManager::ReadWithdrawResult(int32_t code, const std::string& msg, const nlohmann::json&,
                                        const nlohmann::json& customParam) {
  if (webRet::ok(code)) {
    needRefreshUserAccount = true;
    // The tiers are redrawn right below and, through this flag, once more when the new account
    // amounts are in.
    needRefreshWithdrawUI = true;
    GetUserAccountInfo();
    if (screens) screens->RefreshWithdrawDic();
    if (screens) screens->ShowTips("恭喜,提现成功!");
    int32_t index = 0;
    float amount = 0;
    if (customParam.is_object()) {
      // The tier number that CreatWithdraw put in; index and amount stay 0 when customParam is not
      // an object.
      index = CFunc::ObjToInt32(customParam.value("index", nlohmann::json()));
      if (auto it = customParam.find("amount"); it != customParam.end() && it->is_number())
        amount = it->get<float>();
    }
    // The amount is scaled to a whole number: 0.5 is reported as 5000.
    if (CAnalytics::inst)
      CAnalytics::inst->OnWithDrawSuccess(index, static_cast<int32_t>(amount * 10000.f));
    // Stays 0 when there is no player record; otherwise it is the count after this withdrawal was
    // added.
    int32_t frequency = 0;
    if (UserDataStorage* record = PlayerRecord()) {
      record->userWithdrawFrequency += 1;
      record->SaveUserContentsToNetwork();
      frequency = record->userWithdrawFrequency;
    }
    if (screens) screens->ForgetChosenWithdraw();
    if (CAnalytics::inst) CAnalytics::inst->OnUserWithdrawSucceed(frequency);
    ORBSDK::Analytics::LogReYunEvent("event_4");
    ORBSDK::Analytics::SetThinkTrackEvent("withdraw");
    return;
  }
  // Code 7000 comes with a text for the player. For 8009 the request layer has already shown the
  // reason, so nothing is added here.
  if (code == 7000 && !msg.empty() && screens) screens->ShowTips(msg);
  SayIfUnreachable(code);
}

void NetworkManager::ReadWithdrawalsRecord(int32_t code, const std::string&,
                                           const nlohmann::json& records, const nlohmann::json&) {
  // Done before the code is looked at, so the busy view goes away on success and failure alike.
  if (screens) screens->HideLoadUI();
  if (!webRet::ok(code)) {
    SayIfUnreachable(code);
    return;
  }
  auto page = RecordReader::Read<Withdrawals>(records);
  if (!page) return SayNoUsableAnswer();
  // A failed or unreadable page returns above and keeps the list that was read last.
  withdrawalsRecords = std::move(page);
  if (screens) screens->CreatOrRefreshItems(withdrawalsRecords->records);
  if (CAnalytics::inst) CAnalytics::inst->UserTotalWithdrawFrequency(withdrawalsRecords->total);
}

void NetworkManager::AddRedPacketCallBack(int32_t code, const std::string&,
                                          const nlohmann::json& records, const nlohmann::json&) {
  // Cleared whatever the outcome, or a failed request would block the next packet.
  freePacketOut_ = false;
  // The leading "::" picks the record type; inside the class the plain name means the method of
  // the same name.
  auto packet = webRet::ok(code) ? RecordReader::Read<::AddRedPacketToUser>(records)
                                 : std::optional<::AddRedPacketToUser>();
  if (!packet) {
    if (screens) screens->HideLoadUI();
    if (screens) screens->ShowTips(kNetworkTip);
    return;
  }
  if (screens) {
    screens->FirstPacketGranted();
    // The player sees both parts of the reward as one sum: 30 coins and 10 frozen ones are shown
    // as 40.
    screens->ShowAcceptView(packet->coinAmount + packet->coinFreeze, 0, RedenvelopeType::None);
    screens->HideLoadUI();
  }
  needRefreshUserAccount = true;
  GetUserAccountInfo();
  if (UserDataStorage* record = PlayerRecord()) {
    record->totalPacketGetSucceedNum += 1;
    record->SaveUserContentsToNetwork();
  }
  if (CAnalytics::inst) CAnalytics::inst->OnUsePacket();
}

void NetworkManager::AddRedPacketV2Callback(int32_t code, const std::string&,
                                            const nlohmann::json& records, const nlohmann::json&) {
  auto packet = webRet::ok(code) ? RecordReader::Read<AddRedPacketToUserWithVerification>(records)
                                 : std::nullopt;
  // A readable answer with awardFlag unset is treated like a failure and goes on to the retry
  // below.
  if (packet && packet->awardFlag) {
    if (screens)
      screens->ShowAcceptView(packet->coinAmount + packet->coinFreeze, 0, RedenvelopeType::None);
    needRefreshUserAccount = true;
    GetUserAccountInfo();
    if (UserDataStorage* record = PlayerRecord()) {
      record->totalPacketGetSucceedNum += 1;
      record->SaveUserContentsToNetwork();
    }
    if (CAnalytics::inst) CAnalytics::inst->OnUsePacket();
    // The packet has been granted, so its fields are dropped and cannot be sent again.
    addPacketDic = nlohmann::ordered_json::object();
    if (screens) screens->RewardFinish();
    return;
  }
  // retryTimes holds the number of sends so far, starting at 1. If kPacketSends were 3, failures
  // at 1 and 2 would each schedule another send and the failure at 3 would end with the hint.
  if (retryTimes >= kPacketSends) {
    if (screens) {
      screens->ShowHint(kPacketHint);
      screens->SetPacketLoadingMask(false);
    }
    return;
  }
  // Keeps at most one retry waiting, so a packet is not sent twice for one failure.
  if (packetRetry_) StopRoutine(packetRetry_);
  packetRetry_ = StartRoutine(RetryPacket());
  retryTimes += 1;
}

engine::Routine NetworkManager::RetryPacket() {
  co_await engine::WaitSeconds(kPacketRetryWait);
  // Cleared before Post, which can fail inside the call and store the handle of the next retry
  // here. Clearing it afterwards would lose that handle, and leaving it set would make the handler
  // stop the routine it is running in.
  packetRetry_ = {};
  Post(NetUrl::addRedPacketUrlV2, addPacketDic, &NetworkManager::AddRedPacketV2Callback);
}

void NetworkManager::ReadWithdrawTimes(int32_t code, const std::string&,
                                       const nlohmann::json& records,
                                       const nlohmann::json& customParam) {
  // A failed reply shows nothing and leaves the count on screen as it was.
  if (!webRet::ok(code)) return;
  auto times = RecordReader::Read<WithdrawTimes>(records);
  if (!times) {
    spdlog::error("提现次数信息错误");
    return;
  }
  const std::string index = customParam.is_object()
                                ? CFunc::ObjToStr(customParam.value("index", nlohmann::json()))
                                : std::string();
  // Accepts a single digit from 1 to 7, so an empty text, "0" or "10" is dropped before it can
  // become a slot number.
  if (index.size() != 1 || index[0] < '1' || index[0] > '7') return;
  // Tier numbers start at 1 and the screen's slots at 0: "3" becomes slot 2.
  if (screens) screens->RefreshWithdrawTimes(static_cast<size_t>(index[0] - '1'), times->dayTimes);
}

void NetworkManager::ReadCaptchaValue(int32_t code, const std::string&,
                                      const nlohmann::json& records, const nlohmann::json&) {
  if (!webRet::ok(code)) {
    SayIfUnreachable(code);
    return;
  }
  // The "::" selects the record type, since the plain name here is the request method.
  auto captcha = RecordReader::Read<::GetCaptchaValue>(records);
  if (!captcha) return SayNoUsableAnswer();
  // No captcha is asked for, so the withdrawal goes ahead at once.
  if (captcha->needCheck != 1) {
    if (screens) screens->RetryToWithdraw();
    return;
  }
  const std::string text = CFunc::DecodeBase64(captcha->captchaValue);
  // The target is the text before the first "_": "120.5_x" gives "120.5". Without a "_" the whole
  // text is taken.
  const std::string first = text.substr(0, text.find('_'));
  float target = 0;
  // The number has to fill the whole text, so "12a" is refused because parsing stops at the "a".
  // from_chars also accepts "inf" and "nan", which is why the result is tested for being finite.
  auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), target);
  if (ec != std::errc() || end != first.data() + first.size() || first.empty() ||
      !std::isfinite(target))
    return;
  if (screens) screens->InitCaptchaValue(target);
}

void NetworkManager::GetCheckCaptchaResult(int32_t code, const std::string&, const nlohmann::json&,
                                           const nlohmann::json&) {
  if (!webRet::ok(code)) {
    SayIfUnreachable(code);
    return;
  }
  // realKey still holds the checked answer, and the next CreatWithdraw sends it along.
  if (screens) screens->RetryToWithdraw();
  if (CAnalytics::inst) CAnalytics::inst->OnSwipeVerificationSucceed();
}

void NetworkManager::SayIfUnreachable(int32_t code) {
  // Covers the two cases without a usable reply. A refusal the server did word gets no hint here,
  // so callers handle such codes themselves.
  if (code == kUnreachable || code == webRet::kNoEnvelope) SayNoUsableAnswer();
}

void NetworkManager::SayNoUsableAnswer() {
  if (screens) screens->ShowHint(kNetworkHint);
}

void NetworkManager::ReadWithdrawPlayList(int32_t code, const std::string&,
                                          const nlohmann::json& records, const nlohmann::json&) {
  // A refused code and an unreadable list both end up as no list and share the path below.
  auto list = webRet::ok(code) ? RecordReader::ReadList<WithdrawPlayList>(records) : std::nullopt;
  if (!list) {
    spdlog::error("体现信息轮播公告信息错误");
    // Tells the screen that it still has no notices, as does an empty list further down.
    if (screens) screens->NeedRequest();
    return;
  }
  // Stored before the test for screens, so the notices are kept even when nothing can show them
  // yet.
  withdrawPlayLists = std::move(list);
  if (!screens) return;
  if (withdrawPlayLists->empty())
    screens->NeedRequest();
  else
    screens->ShowNotice();
}
