// The game's client of the game server: builds each call's parameters, sends it through the
// request layer, reads the reply record and applies it to the player record, tells the screens
// what to show, and counts the four replies of the sign-in load. A component of the root
// object, reached through inst.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/rewards/RedenvelopeType.h"
#include "game/server/AccountRecords.h"
#include "game/server/CWebRequest.h"
#include "game/server/UserContentRecords.h"
#include "game/server/UserRecords.h"

class NetworkManager : public engine::Component {
 public:
  static NetworkManager* inst;

  // What the replies show, called at the point of each reply step where the panel changes.
  // The screens floor puts its panels behind it (each call reaches the panel if it exists);
  // a call it does not take, or no screens at all, shows nothing.
  class Screens {
   public:
    virtual ~Screens() = default;
    // Popups: the tip with its interstitial, the toast, the busy overlay hidden.
    virtual void ShowTips(const std::string& /*text*/) {}
    virtual void ShowHint(const std::string& /*text*/) {}
    virtual void HideLoadUI() {}
    // Login screen: its loading view hidden, and the start of the loading view.
    virtual void LoginShowLoading(bool /*shouldHideLoadingObj*/) {}
    virtual void LoginStartLoading() {}
    // Game screen: the balance, and the withdrawal notices (none left: ask again).
    virtual void RefreshUserAmount() {}
    virtual void ShowNotice() {}
    virtual void NeedRequest() {}
    // Piggy bank: refreshed after a take.
    virtual void RefreshPiggBankUI() {}
    // Wallet: the tiers, the balance, a tier's count left today, the withdrawal to try again
    // (after the captcha), and the tier chosen forgotten after a success.
    virtual void RefreshWithdrawDic() {}
    virtual void RefreshAmouont() {}
    virtual void RefreshWithdrawTimes(size_t /*row*/, int32_t /*dayTimes*/) {}
    virtual void RetryToWithdraw() {}
    virtual void ForgetChosenWithdraw() {}
    // Withdrawal records: one page.
    virtual void CreatOrRefreshItems(const std::vector<Record>& /*records*/) {}
    // Captcha: the target of the slider.
    virtual void InitCaptchaValue(float /*target*/) {}
    // Red packet: the free packet granted, the accepted view, the loading mask.
    virtual void FirstPacketGranted() {}
    virtual void ShowAcceptView(int32_t /*num*/, int32_t /*originalAmount*/,
                                RedenvelopeType /*newType*/) {}
    virtual void SetPacketLoadingMask(bool /*shown*/) {}
    // The ad controller's reward step, once a video's packet is granted.
    virtual void RewardFinish() {}
  };
  // The screens the replies show on (null: none); kept by the caller.
  Screens* screens = nullptr;

  // Registers this component as the instance when none is set.
  void InitNetworkManager();

  // The sign-in load is being counted; replies applied and failed; replies of a full load.
  bool needLoadOk = false;
  int32_t loadOkNum = 0;
  int32_t errorNum = 0;
  int32_t maxNum = 4;
  // Screens to redraw when the next account reply arrives.
  bool needRefreshPiggyUI = false;
  bool needRefreshUserAccount = false;
  bool needRefreshWithdrawUI = false;

  // The last replies as read (unset until one has been read).
  std::optional<WXCallBack> back;
  std::optional<UserInfoRecords> userInfo;
  std::optional<UserContentInfoRecords> userContent;
  std::optional<userInfoContent> userContent1;
  std::optional<userInfoContent2> userContent2;
  std::optional<userInfoContent3> userContent3;
  std::optional<std::vector<WithdrawRecords>> withdrawDic;
  std::optional<Withdrawals> withdrawalsRecords;
  // The withdrawal notices of the game screen, consumed from the front.
  std::optional<std::vector<WithdrawPlayList>> withdrawPlayLists;
  // Body of the last video red-packet request, kept for its retries, and its attempt count.
  nlohmann::ordered_json addPacketDic = nlohmann::ordered_json::object();
  int32_t retryTimes = 0;
  // The answer text of the last passed captcha, sent with the next withdrawal.
  std::string realKey;

  // Starts the sign-in load: counting on, counters zeroed, the four reads in order.
  void StartSignInLoad();

  // Requests.
  void WxLogin(const std::string& code);
  void GetUserInfo();
  void GetUserContentInfo();
  // Stores one document ("content" + contentIndex). Saves of one document never overtake each
  // other: while one is on its way a newer one waits, and only the newest is sent when it
  // returns; a failed one goes again, newest first, with the next save or successful reply.
  void SetUserContentInfo(int32_t contentIndex, const std::string& content);
  void GetUserAccountInfo();
  void GetWithdrawDic();
  void GetPiggyBankCoin();
  void CreatWithdraw(const WithdrawRecords& withdraw);
  void GetWithdrawalsRecord(int32_t page, int32_t size);
  void GetWithdrawTimes(const std::string& withdrawCode, int32_t index);
  void GetCaptchaValue();
  void CheckCaptchaValue(const std::string& value);
  void AddRedPacketToUser(float value);
  void AddRedPacketToUserV2(float value, const std::string& stid);
  void OnUploadUserEcpm(double val);
  void OnUploadUserFirstRewardEcpm(double val);
  void OnUploadUserLevel(int32_t level);
  void GetWithdrawPlayList();
  void UploadUserAttrCode(const std::string& code);
  void UploadUserAdid(const std::string& adid, const std::string& type);
  void UploadUserAdInfo(const std::string& instanceId, const std::string& ecpm, double clickNum);

  // Reply handlers (code, msg, records, customParam).
  void OnWXLoginBack(int32_t code, const std::string& msg, const nlohmann::json& records,
                     const nlohmann::json& customParam);
  void ReadUSerInfo(int32_t code, const std::string& msg, const nlohmann::json& records,
                    const nlohmann::json& customParam);
  void ReadUserContentInfo(int32_t code, const std::string& msg, const nlohmann::json& records,
                           const nlohmann::json& customParam);
  void ReadUserAccountInfo(int32_t code, const std::string& msg, const nlohmann::json& records,
                           const nlohmann::json& customParam);
  void ReadWithdrawDic(int32_t code, const std::string& msg, const nlohmann::json& records,
                       const nlohmann::json& customParam);
  void ReadGetPiggyBank(int32_t code, const std::string& msg, const nlohmann::json& records,
                        const nlohmann::json& customParam);
  void ReadWithdrawResult(int32_t code, const std::string& msg, const nlohmann::json& records,
                          const nlohmann::json& customParam);
  void ReadWithdrawalsRecord(int32_t code, const std::string& msg, const nlohmann::json& records,
                             const nlohmann::json& customParam);
  void ReadWithdrawTimes(int32_t code, const std::string& msg, const nlohmann::json& records,
                         const nlohmann::json& customParam);
  void ReadCaptchaValue(int32_t code, const std::string& msg, const nlohmann::json& records,
                        const nlohmann::json& customParam);
  void GetCheckCaptchaResult(int32_t code, const std::string& msg, const nlohmann::json& records,
                             const nlohmann::json& customParam);
  void AddRedPacketCallBack(int32_t code, const std::string& msg, const nlohmann::json& records,
                            const nlohmann::json& customParam);
  void AddRedPacketV2Callback(int32_t code, const std::string& msg, const nlohmann::json& records,
                              const nlohmann::json& customParam);
  void ReadWithdrawPlayList(int32_t code, const std::string& msg, const nlohmann::json& records,
                            const nlohmann::json& customParam);

  // Seconds between the sends of a video red packet, and the sends in all.
  static constexpr double kPacketRetryWait = 4.0;
  static constexpr int32_t kPacketSends = 3;
  // The toast after a login exchange that failed (the login screen stays), and after a request
  // the player made (a take, a withdrawal, its records, its captcha) that could not reach the
  // game server: nothing changed and the player may try again.
  static constexpr const char* kNetworkHint = "网络异常,请稍后重试!";
  // The code the request layer answers with when the server could not be reached.
  static constexpr int32_t kUnreachable = 404;

 private:
  // Says so on the toast when the request got no usable answer: the server not reached, or an
  // answer that is no envelope. A refusal by the server keeps its own handling.
  void SayIfUnreachable(int32_t code);
  // The same for a granted answer whose records do not read.
  void SayNoUsableAnswer();
  using Handler = void (NetworkManager::*)(int32_t, const std::string&, const nlohmann::json&,
                                           const nlohmann::json&);
  void Get(const char* path, nlohmann::ordered_json query, Handler handler,
           nlohmann::json customParam = nullptr);
  void Post(const char* path, nlohmann::ordered_json body, Handler handler,
            nlohmann::json customParam = nullptr);
  // The request layer's callback for a handler (none for a null one). Every successful reply
  // also sends the documents whose last save failed.
  WebSaveQueBack Reply(Handler handler);
  void CountLoadError();
  engine::Routine RetryPacket();

  // One document's saving: whether a save is on its way, and the newest text not yet stored
  // (waiting behind it, or left over by a failure).
  struct ContentSave {
    bool inFlight = false;
    std::optional<std::string> unsent;
  };
  void SendContent(int32_t contentIndex, std::string content);
  void ResendFailedContents();
  std::array<ContentSave, 4> contentSaves_;
  engine::RoutineId packetRetry_;
  // The free packet's request is out: a second one (a second tap) is not sent meanwhile.
  bool freePacketOut_ = false;
};
