#include "game/analytics/CAnalytics.h"

#include "engine/App.h"
#include "game/player/UserData.h"

CAnalytics* CAnalytics::inst = nullptr;

void CAnalytics::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void CAnalytics::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void CAnalytics::WriteSingleAttrib(const std::string& key, const nlohmann::json& data) {
  userProperties.emplace_back(key, data);
}

void CAnalytics::OnLoadingDays() {
  if (!UserData::inst) return;
  WriteSingleAttrib("loading_days", UserData::inst->logindaycount.get());
}
