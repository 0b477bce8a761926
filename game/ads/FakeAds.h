// Editor imitation of the ad library: placeholder views for banners, an interstitial and a
// rewarded video with its countdown, raising the ad bridge's slots as the real library would.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Object;
}

namespace ORBSDK {

class FakeAds : public engine::Component {
 public:
  // Placeholder views, children of this object, hidden until shown.
  engine::Object* TopBanner = nullptr;
  engine::Object* BottomBanner = nullptr;
  engine::Object* Interstitial = nullptr;
  engine::Object* RewardVideo = nullptr;
  // The countdown text on the video placeholder and the video's length in whole seconds.
  std::string rewardVideoCountTimeText;
  int rewardVideoTimeLength = 5;

  bool isCompleteWatchRewardVideo = false;
  // Set when the last video was closed before its end.
  bool isStop = false;

  void Awake() override;

  void ShowBanner(bool top);
  void HideBanner();
  void ShowInterstitial();
  void OnCloseInterstitial();
  void ShowRewardVideo();
  void OnClickCloseRewardVideo();

 private:
  engine::Routine CountDown();
  engine::Routine RaiseLater(int seconds, bool rewarded);
  engine::RoutineId countDown_;
};

}  // namespace ORBSDK
