// The panels behind what the request layer and the network manager show: each call reaches the
// panel (or popup) it names when that panel exists, as the replies' steps give.
#pragma once

#include "game/server/CWebRequest.h"
#include "game/server/NetworkManager.h"

class NetworkScreens : public NetworkManager::Screens, public CWebRequest::Screens {
 public:
  void ShowTips(const std::string& text) override;
  void ShowHint(const std::string& text) override;
  void HideLoadUI() override;
  void LoginShowLoading(bool shouldHideLoadingObj) override;
  void LoginStartLoading() override;
  void RefreshUserAmount() override;
  void ShowNotice() override;
  void NeedRequest() override;
  void RefreshPiggBankUI() override;
  void RefreshWithdrawDic() override;
  void RefreshAmouont() override;
  void RefreshWithdrawTimes(size_t row, int32_t dayTimes) override;
  void RetryToWithdraw() override;
  void ForgetChosenWithdraw() override;
  void CreatOrRefreshItems(const std::vector<Record>& records) override;
  void InitCaptchaValue(float target) override;
  void FirstPacketGranted() override;
  void ShowAcceptView(int32_t num, int32_t originalAmount, RedenvelopeType newType) override;
  void SetPacketLoadingMask(bool shown) override;
  void RewardFinish() override;
};
