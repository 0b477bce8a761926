// The game server's replies as the request layer hands them over: the envelope read from any
// body, then the reply handler of one endpoint applying its records to the player record, on a
// world without a network (what a handler asks for next fails at once). Checks: an envelope
// written back reads to the same envelope; a reply that is not a success changes neither the
// coupons nor the cash of the player; the player's documents still read back to themselves.
#include <cmath>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "PlayerWorld.h"
#include "game/analytics/CAnalytics.h"
#include "game/server/NetworkManager.h"
#include "game/server/webRet.h"

namespace {

using fuzz_support::Check;

// What the replies show, counted only.
struct CountingScreens : NetworkManager::Screens {
  int calls = 0;
  void ShowTips(const std::string&) override { ++calls; }
  void ShowHint(const std::string&) override { ++calls; }
  void HideLoadUI() override { ++calls; }
  void LoginShowLoading(bool) override { ++calls; }
  void LoginStartLoading() override { ++calls; }
  void RefreshUserAmount() override { ++calls; }
  void ShowNotice() override { ++calls; }
  void NeedRequest() override { ++calls; }
  void RefreshPiggBankUI() override { ++calls; }
  void RefreshWithdrawDic() override { ++calls; }
  void RefreshAmouont() override { ++calls; }
  void RefreshWithdrawTimes(size_t row, int32_t) override {
    Check(row < 7, "a tier's count goes to one of the seven rows");
    ++calls;
  }
  void RetryToWithdraw() override { ++calls; }
  void ForgetChosenWithdraw() override { ++calls; }
  void CreatOrRefreshItems(const std::vector<Record>&) override { ++calls; }
  void InitCaptchaValue(float target) override {
    Check(std::isfinite(target), "the captcha's target is a number");
    ++calls;
  }
  void FirstPacketGranted() override { ++calls; }
  void ShowAcceptView(int32_t, int32_t, RedenvelopeType) override { ++calls; }
  void SetPacketLoadingMask(bool) override { ++calls; }
  void RewardFinish() override { ++calls; }
};

using Handler = void (NetworkManager::*)(int32_t, const std::string&, const nlohmann::json&,
                                         const nlohmann::json&);
constexpr Handler kHandlers[] = {
    &NetworkManager::OnWXLoginBack,          &NetworkManager::ReadUSerInfo,
    &NetworkManager::ReadUserContentInfo,    &NetworkManager::ReadUserAccountInfo,
    &NetworkManager::ReadWithdrawDic,        &NetworkManager::ReadGetPiggyBank,
    &NetworkManager::ReadWithdrawResult,     &NetworkManager::ReadWithdrawalsRecord,
    &NetworkManager::ReadWithdrawTimes,      &NetworkManager::ReadCaptchaValue,
    &NetworkManager::GetCheckCaptchaResult,  &NetworkManager::AddRedPacketCallBack,
    &NetworkManager::AddRedPacketV2Callback, &NetworkManager::ReadWithdrawPlayList,
};
constexpr size_t kHandlerCount = sizeof(kHandlers) / sizeof(kHandlers[0]);

void EnvelopeReadsBack(const webRet& envelope) {
  const nlohmann::json written = {
      {"code", envelope.code}, {"msg", envelope.msg}, {"records", envelope.records}};
  auto again = webRet::Parse(written.dump());
  Check(again.has_value(), "an envelope written back reads again");
  Check(again->code == envelope.code && again->msg == envelope.msg &&
            again->records == envelope.records,
        "an envelope written back reads to the same envelope");
}

}  // namespace

// The first byte picks the endpoint; the rest is the reply body. A member "customParam" of the
// body stands for the caller's parameter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Handler handler = kHandlers[data[0] % kHandlerCount];
  const std::string body = fuzz_support::Text(data + 1, size - 1);

  std::optional<webRet> envelope = webRet::Parse(body);
  if (envelope) EnvelopeReadsBack(*envelope);
  // As the request layer: 0 for a body that is no envelope, the records only with a success
  // (and the withdrawal's condition reply).
  const int32_t state = envelope ? envelope->code : 0;
  nlohmann::json records = nullptr;
  const bool withdrawal = handler == &NetworkManager::ReadWithdrawResult;
  if (envelope && (webRet::ok(state) || (withdrawal && state == 8009))) records = envelope->records;
  nlohmann::json custom = nullptr;
  if (envelope) {
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (auto it = parsed.find("customParam"); it != parsed.end()) custom = *it;
  }

  CountingScreens screens;
  NetworkManager* network = nullptr;
  fuzz_support::PlayerWorld world([&](engine::Object& root) {
    root.AddComponent<CAnalytics>().InitAnalytic();
    network = &root.AddComponent<NetworkManager>();
    network->screens = &screens;
    network->InitNetworkManager();
  });
  NetworkManager& net = *network;
  UserDataStorage& record = *world.record;
  engine::Object* root = world.root;
  record.userCoinsNum = 1234;
  record.userAmount = 0.5f;
  net.needLoadOk = true;

  (net.*handler)(state, envelope ? envelope->msg : std::string(), records, custom);
  world.app->Step(1.f / 60);

  if (!webRet::ok(state)) {
    Check(record.userCoinsNum == 1234 && record.userAmount == 0.5f,
          "a reply that is not a success grants nothing");
  }
  Check(net.loadOkNum + net.errorNum <= 4 && net.loadOkNum >= 0 && net.errorNum >= 0,
        "the sign-in load counts each reply at most once");
  // The player's document as the record sends it reads back to itself (after the one-time
  // rules of a first reading, such as a device without an account getting one).
  UserDataStorage& fresh = root->AddComponent<UserDataStorage>();
  Check(fresh.ApplyUserSave(record.UserContentsText()), "the player's document 1 reads back");
  const std::string settled = fresh.UserContentsText();
  UserDataStorage& again = root->AddComponent<UserDataStorage>();
  Check(again.ApplyUserSave(settled) && again.UserContentsText() == settled,
        "the player's document 1 reads to itself");
  return 0;
}
