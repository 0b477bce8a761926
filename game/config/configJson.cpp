/*
 * Turns configuration text into a record and a record back into JSON. Parse builds the document
 * and passes it to FromJson, which fills the members and then checks the channel settings; ToJson
 * goes the other way. Reading and writing share the one list in Fields, so they agree on keys. The
 * class-level values belong to a run, not to a record, and are put back separately.
 */
#include "game/config/configJson.h"

#include "engine/App.h"
#include "game/util/JsonFields.h"

configJson* configJson::inst = nullptr;
std::string configJson::lan_sys = "configJson";
int32_t configJson::gAutoSaveTime = 1;
std::string configJson::update = "updateJson";

// Takes no ownership: the caller keeps the record alive while it is in use. The app, if one is
// running, is asked to clear the pointer at teardown.
void configJson::Use(configJson* record) {
  inst = record;
  if (auto* app = engine::App::Current()) app->ClearOnTeardown(inst);
}

// Repeats the initial values defined above, so a change to one has to be made in both places. inst
// is left alone.
void configJson::ResetClassValues() {
  lan_sys = "configJson";
  gAutoSaveTime = 1;
  update = "updateJson";
}

namespace {

// The per-channel update settings: every entry an object.
void CheckChannels(const nlohmann::ordered_json& channels) {
  // apk_channel is kept as raw JSON, so its shape is checked here. An empty object passes; {"0":
  // 5} is refused with a message naming "0".
  if (!channels.is_object())
    throw JsonFields::Unreadable("apk_channel: expected an object" + JsonFields::Found(channels));
  for (const auto& [name, entry] : channels.items()) {
    if (!entry.is_object())
      throw JsonFields::Unreadable("apk_channel: entry \"" + name + "\": expected an object" +
                                   JsonFields::Found(entry));
  }
}

}  // namespace

// Self is const when writing and plain when reading, which lets one list serve both. A member left
// out here is neither read nor saved, and a renamed key no longer matches cached copies already
// stored.
template <class Self, class F>
void configJson::Fields(Self& self, F&& f) {
  f("state", self.state);
  f("ver", self.ver);
  f("NetStatus", self.NetStatus);
  f("cdnUrl", self.cdnUrl);
  f("webUrl", self.webUrl);
  f("pkg", self.pkg);
  f("apk_channel", self.apk_channel);
  f("apkautoupdate", self.apkautoupdate);
  f("apkvercode", self.apkvercode);
  f("apkurl", self.apkurl);
  f("apkver", self.apkver);
  f("apkaddr", self.apkaddr);
  f("ad_version", self.ad_version);
  f("upgradeShop", self.upgradeShop);
  f("ABTest", self.ABTest);
  // The defaults of these three run in parallel, 13 entries each: the third band goes from 6.99 to
  // 7.99 with ratio 0.42. They are read as plain text, so a document that changes the length of
  // one should change all three.
  f("minEcpmRange", self.minEcpmRange);
  f("maxEcpmRange", self.maxEcpmRange);
  f("netEcpmRatio", self.netEcpmRatio);
  f("newUserPacketNum", self.newUserPacketNum);
  f("freeChannel", self.freeChannel);
  f("organicUsersEcpmImpairment", self.organicUsersEcpmImpairment);
  f("ecpmComparedValues", self.ecpmComparedValues);
  f("attributionCode", self.attributionCode);
  f("levelX", self.levelX);
  f("timeX", self.timeX);
  f("ltvXX", self.ltvXX);
  f("ltvYY", self.ltvYY);
  f("ecpmXX", self.ecpmXX);
  f("ecpmYY", self.ecpmYY);
  f("IpuEcpmTimes", self.IpuEcpmTimes);
  f("IpuM_EcpmN_TimesL", self.IpuM_EcpmN_TimesL);
  f("IpuA_EcpmB_Times", self.IpuA_EcpmB_Times);
  f("rewardEcpm_AB1", self.rewardEcpm_AB1);
  f("rewardEcpm_AB2", self.rewardEcpm_AB2);
  f("rewardEcpm_AB3", self.rewardEcpm_AB3);
  f("rewardEcpm_AB4", self.rewardEcpm_AB4);
  f("rewardEcpm_AB5", self.rewardEcpm_AB5);
  f("rewardEcpm_AB6", self.rewardEcpm_AB6);
  f("rewardEcpm_AB7", self.rewardEcpm_AB7);
  f("rewardEcpm_AB8", self.rewardEcpm_AB8);
  f("rewardEcpm_AB9", self.rewardEcpm_AB9);
  f("rewardEcpm_AB10", self.rewardEcpm_AB10);
  f("activationEcpm", self.activationEcpm);
  f("activationNeedTimes", self.activationNeedTimes);
  f("activationThinkEvents", self.activationThinkEvents);
  f("keyBehavoirRewardNum", self.keyBehavoirRewardNum);
  f("keyBehavoirEcpmvalues", self.keyBehavoirEcpmvalues);
  f("keyBehavoirNeedTimes", self.keyBehavoirNeedTimes);
  f("keyBehavoirThinkEvents", self.keyBehavoirThinkEvents);
  f("shouldCheckClick", self.shouldCheckClick);
  f("ecpmAboutClick_throughRate", self.ecpmAboutClick_throughRate);
  f("checkClickNum", self.checkClickNum);
  f("click_throughRate", self.click_throughRate);
  f("clickThinkEvents", self.clickThinkEvents);
  f("shouldCheckEcpm", self.shouldCheckEcpm);
  f("riskAboutEcpm", self.riskAboutEcpm);
  f("continuousNum", self.continuousNum);
  f("ecpmThinkEvents", self.ecpmThinkEvents);
  f("shouldCheckUser", self.shouldCheckUser);
  f("saveTime", self.saveTime);
  f("ad_cd", self.ad_cd);
  f("tj_default", self.tj_default);
  f("nSoftbootsec", self.nSoftbootsec);
  f("showRewardTime", self.showRewardTime);
  f("showInsertTime", self.showInsertTime);
  f("ttUpdateHour", self.ttUpdateHour);
  f("svgshow", self.svgshow);
  f("startShowPacketLevel", self.startShowPacketLevel);
  f("showWithdrawChanceLevelX", self.showWithdrawChanceLevelX);
  f("showPacketmultipleLevel", self.showPacketmultipleLevel);
  f("IpuC_EcpmD_Times", self.IpuC_EcpmD_Times);
  f("channelList", self.channelList);
}

bool configJson::FromJson(const nlohmann::ordered_json& doc, std::string* error) {
  if (!doc.is_object()) {
    if (error)
      *error = std::string("the document is not an object (found ") + doc.type_name() + ")";
    return false;
  }
  try {
    JsonFields::ReadValue(doc, *this);
    // Checks the member rather than the document, hence after reading: a document without the key
    // passes on the default empty object.
    CheckChannels(apk_channel);
  } catch (const JsonFields::Unreadable& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

// Plain json sorts its keys, so through this overload ABTest comes out in key order instead of the
// order of the original text.
bool configJson::FromJson(const nlohmann::json& doc, std::string* error) {
  return FromJson(nlohmann::ordered_json(doc), error);
}

// A partly filled record never gets out: when FromJson fails, it is destroyed here. "[1]" is valid
// JSON but still gives null, with the error "the document is not an object (found array)".
std::unique_ptr<configJson> configJson::Parse(const std::string& text, std::string* error) {
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  auto record = std::make_unique<configJson>();
  if (!record->FromJson(doc, error)) return nullptr;
  return record;
}

nlohmann::ordered_json configJson::ToJson() const {
  nlohmann::ordered_json out;
  JsonFields::WriteValue(out, *this);
  return out;
}
