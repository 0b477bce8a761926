#include "game/ads/SplashScene.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/Object.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/UiBehaviour.h"
#include "game/account/LoginUI.h"
#include "game/ads/AdsManager.h"
#include "game/ads/CVemora.h"
#include "game/ads/SplashADSample.h"

namespace {
constexpr const char* kSplashLayout = "/ui/splash.ui";
}

void EnsureAdObjects(engine::App& app) {
  if (!ORBSDK::AdsManager::instance)
    app.CreateObject(ORBSDK::AdsManager::kObjectName)->AddComponent<ORBSDK::AdsManager>();
  if (!CVemora::instance) app.CreateObject("CVemora")->AddComponent<CVemora>();
}

SplashADSample& BuildSplashScene(engine::App& app, const std::string& nextScene) {
  EnsureAdObjects(app);
  engine::Object* splashObj = app.CreateObject("SplashADSample");
  // The splash screen is drawn from the packaged layout; without it the splash still runs.
  const auto text = engine::files::ReadAll(app.PackagedDataPath() + kSplashLayout);
  std::string error;
  engine::Object* view =
      text ? engine::ui::BuildLayout(app, nlohmann::json::parse(*text, nullptr, false), splashObj,
                                     &error)
           : nullptr;
  if (!view) spdlog::error("splash screen missing: {}", text ? error : std::string(kSplashLayout));
  // Laid out as the loading screens that follow it, scaled alike on tall screens: the logo and
  // the title stay where they are through the whole start.
  if (view) LoginUI::Adapt(app, engine::ui::FindElement(*view, "adaptation"));
  SplashADSample& splash = splashObj->AddComponent<SplashADSample>();
  splash.nextSceneName = nextScene;
  return splash;
}
