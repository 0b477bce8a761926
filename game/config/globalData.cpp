#include "game/config/globalData.h"

#include "engine/App.h"

std::string globalData::formalUrl() {
  engine::App* app = engine::App::Current();
  return app ? app->SettingString("formalUrl") : "";
}
