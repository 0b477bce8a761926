// The configuration record: the remotely tunable values of the game, filled from the document
// the configuration loader fetches. Members the document lacks keep their defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/config/PkgList.h"
#include "game/player/ABData.h"
#include "game/player/tbl_db.h"

class configJson : public tbl_db {
 public:
  // The record in use: the loader's record once a document (or the cached copy) is taken;
  // null before. Set with Use.
  static configJson* inst;
  // Makes this record the one in use for the current run.
  static void Use(configJson* record);

  // Language-and-platform key ("zh_android" once the loader has set it): names the cached copy
  // and forms the resource path.
  static std::string lan_sys;
  // Seconds between the periodic saves of the legacy store after the first one.
  static int32_t gAutoSaveTime;
  // Not used.
  static std::string update;
  // Puts the class-level values back to their first values (a new run).
  static void ResetClassValues();

  // Validity and addresses.
  std::string state = "suc";
  int32_t ver = 1;
  int32_t NetStatus = 0;
  std::string cdnUrl;
  std::string webUrl;
  // Resource package list; a document without it (or without its entries) reads as empty.
  PkgList pkg;

  // Per-channel update settings: channel name (or "0" for all others) -> an object with the
  // six keys below, which the loader copies over the top-level ones.
  nlohmann::ordered_json apk_channel = nlohmann::ordered_json::object();
  int32_t apkautoupdate = 1;
  int32_t apkvercode = 0;
  std::string apkurl;
  std::string apkver;
  int32_t apkaddr = 0;
  int32_t ad_version = 0;
  std::string upgradeShop;

  // AB tests by key name, in the document's order.
  nlohmann::ordered_map<std::string, ABData> ABTest;

  // Reward size and the new player's packet.
  std::string minEcpmRange =
      "0.00,2.99,6.99,7.99,8.99,9.99,11.99,13.99,86.99,146.99,292.99,366.99,466.99";
  std::string maxEcpmRange =
      "2.99,6.99,7.99,8.99,9.99,11.99,13.99,86.99,146.99,292.99,366.99,466.99,9999.99";
  std::string netEcpmRatio = "0.50,0.40,0.42,0.44,0.46,0.48,0.50,0.52,0.52,0.52,0.52,0.52,0.52";
  int32_t newUserPacketNum = 1000;

  // Attribution and activation thresholds.
  std::vector<std::string> freeChannel = {"应用宝", "应用宝渠道包", "抖音", "快手", "Organic"};
  int32_t organicUsersEcpmImpairment = 2;
  std::vector<double> ecpmComparedValues = {2.308, 4.615, 6.923, 9.231, 11.538, 13.846};
  std::vector<std::string> attributionCode = {"D", "N", "R", "S", "SS", "SSS", "SR"};
  int32_t levelX = 5;
  int32_t timeX = 50;
  float ltvXX = 0.5f;
  float ltvYY = 0.5f;
  float ecpmXX = 0.5f;
  float ecpmYY = 0.5f;
  std::string IpuEcpmTimes = "10,2,3";
  std::string IpuM_EcpmN_TimesL = "10,2,5";
  std::string IpuA_EcpmB_Times = "10,2";
  std::string rewardEcpm_AB1 = "10,2";
  std::string rewardEcpm_AB2 = "10,2";
  std::string rewardEcpm_AB3 = "10,2";
  std::string rewardEcpm_AB4 = "10,2";
  std::string rewardEcpm_AB5 = "10,2";
  std::string rewardEcpm_AB6 = "10,2";
  std::string rewardEcpm_AB7 = "10,2";
  std::string rewardEcpm_AB8 = "10,2";
  std::string rewardEcpm_AB9 = "10,2";
  std::string rewardEcpm_AB10 = "10,2";
  std::string activationEcpm = "0.00,2.99,6.99,7.99,8.99,9.99,9999.00";
  std::string activationNeedTimes = "6,5,4,3,2,1";
  std::string activationThinkEvents = "AC1,AC2,AC3,AC4,AC5,AC6";
  int32_t keyBehavoirRewardNum = 1000;
  // Ascending band boundaries; 10.77 continues the even steps of the bands around it.
  std::string keyBehavoirEcpmvalues =
      "0.00,3.08,4.62,6.15,7.69,9.23,10.77,12.31,13.85,15.38,20.08,30.77,49.99,9999.00";
  std::string keyBehavoirNeedTimes = "65,43,33,26,22,19,16,14,13,9,7,5,4";
  std::string keyBehavoirThinkEvents = "KE1,KE2,KE3,KE4,KE5,KE6,KE7,KE8,KE9,KE10,KE11,KE12,KE13";

  // Risk control of rewarded ads.
  bool shouldCheckClick = true;
  std::string ecpmAboutClick_throughRate = "0,30,9999";
  std::string checkClickNum = "10,10";
  std::vector<std::string> click_throughRate = {"15,20,30,40", "20,25,30,40"};
  std::vector<std::string> clickThinkEvents = {"CTRA15,CTRA20,CTRA30,CTRA40",
                                               "CTRB20,CTRB25,CTRB30,CTRB40"};
  bool shouldCheckEcpm = true;
  std::string riskAboutEcpm = "10,90,9999";
  std::vector<std::string> continuousNum = {"3,4,5", "2,3,4"};
  std::vector<std::string> ecpmThinkEvents = {"HEA2,HEA3,HEA4", "HEA3,HEA4,HEA5"};
  bool shouldCheckUser = true;

  // Read from the document but not used by the game.
  int32_t saveTime = 60;
  int32_t ad_cd = 15;
  std::vector<std::string> tj_default;
  float nSoftbootsec = 10.f;
  int32_t showRewardTime = 20;
  int32_t showInsertTime = 8;
  int32_t ttUpdateHour = 8;
  int32_t svgshow = 60;
  int32_t startShowPacketLevel = 5;
  int32_t showWithdrawChanceLevelX = 10;
  int32_t showPacketmultipleLevel = 4;
  std::string IpuC_EcpmD_Times = "10,2";
  std::vector<std::string> channelList = {"douyin"};

  // Reads the members the document holds, the way every record is read (game/util/JsonFields.h);
  // the others keep their values. A document that is not an object, or a member that cannot
  // stand for its field, fails with *error naming the member; the record may then hold part of
  // the document and is not to be used.
  bool FromJson(const nlohmann::ordered_json& doc, std::string* error = nullptr);
  bool FromJson(const nlohmann::json& doc, std::string* error = nullptr);
  // A new record read from JSON text; null (and *error) when the text is no readable document.
  static std::unique_ptr<configJson> Parse(const std::string& text, std::string* error = nullptr);

  // Every member under its key, in the order above.
  nlohmann::ordered_json ToJson() const override;

  // The field list: every member under its key (defined where the record is read and written).
  template <class Self, class F>
  static void Fields(Self& self, F&& field);
};
