// The login screen and the settings panel on the shipped layout, with the root object's services
// (request layer, network manager, both player records), the scripted WeChat stand-in and a
// scripted game server that also serves avatar pictures. Links are recorded instead of opened;
// pictures decode with SDL2_image.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/standin/WechatStandin.h"
#include "engine/ImageDecoder.h"
#include "engine/LinkOpener.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "game/account/LoginUI.h"
#include "game/account/SelfSettingUI.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/TipsUI.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/server/NetworkManager.h"
#include "support/EnvelopeServer.h"
#include "support/World.h"

namespace account_test {

using Json = nlohmann::json;
using bridge::standin::WechatStandin;

struct AccountWorld : testing_support::World {
  LoginUI* login = nullptr;
  SelfSettingUI* setting = nullptr;
  WechatStandin* wechat = nullptr;
  std::vector<std::string> opened;
  engine::LinkOpener::Handler oldOpener;
  std::shared_ptr<engine::ImageDecoder> oldDecoder;

  explicit AccountWorld(int w = 1080, int h = 1920)
      : World(testing_support::WorldOptions()
                  .Screen(w, h)
                  .Seed(3)
                  .CaptureLog()
                  .ScriptedServer()
                  .Services(testing_support::kServerServices)
                  .ShippedLayout()
                  .Main()
                  .Popups()) {
    oldOpener = engine::LinkOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    oldDecoder = engine::ImageDecoder::Install(std::make_shared<engine::sdl::SdlImageDecoder>());
    if (!ui) return;
    login = Attach<LoginUI>("loginUI");
    setting = Attach<SelfSettingUI>("settingUI");
    wechat = WechatStandin::Current();
    EXPECT_TRUE(wechat);
    app.Step(kDt);
  }
  ~AccountWorld() override {
    engine::LinkOpener::SetHandler(std::move(oldOpener));
    engine::ImageDecoder::Install(std::move(oldDecoder));
  }

  void Script(WechatStandin::Mode mode, float delay = 0.1f) {
    WechatStandin::Script s = wechat->GetScript();
    s.mode = mode;
    s.delaySeconds = delay;
    wechat->SetScript(s);
  }
};

}  // namespace account_test
