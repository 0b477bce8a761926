// The configuration loader: loads the base interface resources, fetches the configuration
// document from the CDN (or falls back to its cached copy), keeps the server time reference of
// the game's clock, the record and the ready-made copies, and hands over to the start-up.
// One instance, reached through inst.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "game/config/PkgData.h"
#include "game/config/WWWRequest.h"
#include "game/config/configJson.h"
#include "game/util/Fun.h"

namespace engine::ui {
class SpriteAtlas;
}

class XMLRoot : public engine::Component, public ServerTimeReference {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static XMLRoot* inst;

  // The start-up and its screens, told at the points where the loader hands over: the base
  // resources are in (the loading text cleared, the interface built), the configuration could
  // not be had (the network-error dialog), the configuration is applied (the player data and
  // the rest of the start-up). The start-up root fills it in; without it nothing follows.
  class Screens {
   public:
    virtual ~Screens() = default;
    virtual void BaseResLoaded() {}
    virtual void ShowNetworkError() {}
    virtual void ConfigApplied() {}
  };
  // Kept by the caller; null: none.
  Screens* screens = nullptr;

  XMLRoot();
  ~XMLRoot() override;

  void Awake() override;
  void OnDestroy() override;

  // Server time reference (serverTime, startTime; the game's clock, lent to Fun): the local
  // now when the loader is created, replaced by the "Date" header of the configuration reply;
  // startTime is the game time at which it was taken.

  // The message table (message id to format text); this game never fills it.
  std::map<int32_t, std::string> langXML;

  // The configuration record (null until a load is good).
  std::unique_ptr<configJson> config;
  // The last load failed (network, content or cached copy).
  bool loaderror = false;
  // Retries from the network-error dialog; only grows.
  int32_t errornum = 0;
  // Version part of the document's address; always empty.
  std::string ConfigCdnVer;

  // Copies of the record's lists, appended after each load.
  std::vector<std::string> freeChannel;
  std::vector<double> ecpmConmparedValues;
  std::vector<std::string> attributionCodes;
  std::vector<std::string> channelList;
  std::vector<std::string> click_throughRate;
  std::vector<std::string> continuousNum;
  std::vector<std::string> clickThinkEvents;
  std::vector<std::string> ecpmThinkEvents;
  // The resource packages by name.
  std::map<std::string, PkgData> pkgDict;

  // Base interface resources: key -> packaged path, in loading order.
  const std::vector<std::pair<std::string, std::string>> loadDict = {
      {"atlasmain_bilinear", "ui/atlasmain_bilinear.sa"},
      {"atlasmain_point", "ui/atlasmain_point.sa"},
      {"uimain", "ui/uimain.ui"},
  };
  // Keys still to load, and whether one load is under way.
  std::vector<std::string> loadList;
  bool loadxmling = false;
  // The base resources are in (or failed): the interface can be built.
  bool baseResLoaded = false;
  // The two main atlases, once their bundles are in.
  std::shared_ptr<engine::ui::SpriteAtlas> imgAssetBd;
  std::shared_ptr<engine::ui::SpriteAtlas> imgAssetBdPoint;

  // The time-out of the configuration fetch, in seconds.
  static constexpr double kCdnTimeout = 10;

  // First frame of the application root: loads the base interface resources.
  void InitXml();
  // Download callback of the base resources; sStyle is the resource's key.
  void callbackLoadBase(const std::shared_ptr<const WWWRequest>& www, const std::string& sStyle);

  // Starts a configuration load (start-up, and the retry button of the network-error dialog).
  void LoadCdnVer();
  // Builds the document's address and starts the fetch.
  void LoadCdnConfig();
  // The fetch: the document, the server clock, the cached copy, the error dialog.
  engine::Routine HttpCdnConfigGet(std::string url, std::string param);
  // Parses a document; null when it cannot be read (isLocal 1, a fetched one, logs why).
  std::unique_ptr<configJson> initCdnConfig(const std::string& result, int isLocal);
  // Applies the record (addresses, channel entry, copies, packages) and hands over to the
  // start-up.
  void CdnConfigLoadOver();

 private:
  engine::Routine LoadBaseRes();
  void ApplyChannelEntry(const std::string& channel);

  engine::RoutineId fetchRoutine_;
};
