/*
 * Runs two loading stages of the start-up. InitXml starts a routine that takes the packaged
 * interface resources through WWWRoot one by one and ends in screens->BaseResLoaded. LoadCdnVer
 * leads through LoadCdnConfig to HttpCdnConfigGet, which fetches and parses the document, turns to
 * the copy in tbl_db when that gives no record, and ends in CdnConfigLoadOver or the network-error
 * dialog. Nothing here joins the stages: the second begins when LoadCdnVer is called from outside.
 * The loader owns the record in config, while configJson::inst only points at it.
 */
#include "game/config/XMLRoot.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <optional>

#include "engine/App.h"
#include "engine/HttpFetch.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/analytics/CAnalytics.h"
#include "game/config/WWWRoot.h"
#include "game/config/globalData.h"
#include "game/player/ABData.h"
#include "game/player/DB.h"
#include "game/util/CFunc.h"
#include "game/util/FunManager.h"
#include "game/util/Language.h"

XMLRoot* XMLRoot::inst = nullptr;

namespace {

// The quotes belong to the search text, so the whole JSON string "suc" matches and "success" does
// not.
constexpr const char* kSuc = "\"suc\"";
// The largest configuration document taken (the CDN serves far smaller ones).
constexpr size_t kMaxDocumentBytes = 4 * 1024 * 1024;

void StartStep(const std::string& step) {
  if (CAnalytics::inst) CAnalytics::inst->AppStartEvent(step);
}

}  // namespace

XMLRoot::XMLRoot() = default;
XMLRoot::~XMLRoot() = default;

void XMLRoot::Awake() {
  RegisterInstance(inst);
  RegisterInstance(Fun::serverTimeReference, static_cast<const ServerTimeReference*>(this));
  RegisterInstance(Language::table, &std::as_const(langXML));
  // A new run starts from the built-in addresses and key.
  globalData::ResetClassValues();
  configJson::ResetClassValues();
  // Until a reply sets it, the reference is the local clock at creation, so the game's clock
  // runs on from the device's.
  serverTime = GetApp().Now();
  startTime = GetApp().Time();
}

void XMLRoot::OnDestroy() {
  // Clears the shared pointer only when it points at this loader's record, which is destroyed with
  // the loader; another record stays in use.
  if (configJson::inst == config.get()) configJson::inst = nullptr;
}

// ---- Base interface resources ----

void XMLRoot::InitXml() {
  inst = this;
  loadxmling = false;
  StartStep("load_main_scene");
  StartRoutine(LoadBaseRes());
}

engine::Routine XMLRoot::LoadBaseRes() {
  loadList.clear();
  for (const auto& [key, path] : loadDict) loadList.push_back(key);
  baseResLoaded = false;
  co_await engine::NextFrame();
  while (true) {
    if (!loadxmling) {
      if (loadList.empty()) break;
      const std::string key = loadList.front();
      auto it = std::find_if(loadDict.begin(), loadDict.end(),
                             [&](const auto& entry) { return entry.first == key; });
      // The direct call with null counts the key as failed and takes it off loadList; merely
      // skipping it would make the loop pick the same front key every frame.
      if (!WWWRoot::inst || it == loadDict.end()) {
        callbackLoadBase(nullptr, key);
      } else {
        // Raised before Load because a cached address can call back at once. Set afterwards, it
        // would overwrite the callback's reset and the loop would wait for a callback that has
        // already come.
        loadxmling = true;
        WWWRoot::inst->Load(
            it->second,
            [this](const std::shared_ptr<const WWWRequest>& www, const std::any& parm) {
              const auto* k = std::any_cast<std::string>(&parm);
              callbackLoadBase(www, k ? *k : std::string());
            },
            key, false);
      }
      if (loadList.empty() && !loadxmling) break;
    }
    co_await engine::NextFrame();
  }
  baseResLoaded = true;
  // The start-up builds the interface from the cached "ui/uimain.ui" and starts the
  // configuration load.
  if (screens) screens->BaseResLoaded();
}

void XMLRoot::callbackLoadBase(const std::shared_ptr<const WWWRequest>& www,
                               const std::string& sStyle) {
  loadxmling = false;
  // The key leaves the list before the result is looked at, so a failed resource is not asked for
  // again here and the loop still reaches its end.
  loadList.erase(std::remove(loadList.begin(), loadList.end(), sStyle), loadList.end());
  if (!www || www->Failed()) {
    spdlog::error("URL下载失败了{}", sStyle);
    return;
  }
  if (sStyle == "atlasmain_bilinear" || sStyle == "atlasmain_point") {
    if (!www->atlas || www->atlas->name != sStyle) {
      spdlog::error("URL下载失败了{}", sStyle);
      return;
    }
    (sStyle == "atlasmain_bilinear" ? imgAssetBd : imgAssetBdPoint) = www->atlas;
  }
  // "uimain" stays in the queue's cache for the start-up.
}

// ---- Remote configuration ----

void XMLRoot::LoadCdnVer() {
  loaderror = false;
  StartStep("load_resource");
  LoadCdnConfig();
}

void XMLRoot::LoadCdnConfig() {
  // One load at a time: a new one replaces a fetch still under way.
  if (fetchRoutine_) {
    StopRoutine(fetchRoutine_);
    fetchRoutine_ = {};
  }
  // A stored key wins over globalData::lang. In the address its first two characters give way to
  // "zh": "en_android" leaves the tail "_android" and the folder "/zh_android", while the full key
  // still names the cached copy. The length test keeps substr from throwing on a one-character
  // key.
  std::string key = CFunc::PPGetString("lan_sys");
  if (key.empty()) {
    key = globalData::lang + "_" + "android";
    CFunc::PPSetString("lan_sys", key);
  }
  configJson::lan_sys = key;
  globalData::_nowResUrl =
      globalData::defaultResUrl() + "/zh" + (key.size() > 2 ? key.substr(2) : std::string());
  const std::string url = globalData::_nowResUrl + "/game.json?t=" + ConfigCdnVer;
  fetchRoutine_ = StartRoutine(HttpCdnConfigGet(url, ""));
}

engine::Routine XMLRoot::HttpCdnConfigGet(std::string url, std::string /*param*/) {
  engine::HttpRequest request;
  request.url = url;
  request.timeoutSeconds = kCdnTimeout;
  request.connectTimeoutSeconds = kCdnTimeout;
  request.maxResponseBytes = kMaxDocumentBytes;
  engine::HttpResponse res;
  co_await engine::HttpFetch(std::move(request), &res);
  if (!res.ok || res.status >= 400) {
    spdlog::error("Http获取远程参数请求失败 {}: {}", url,
                  res.ok ? "HTTP " + std::to_string(res.status) : res.error);
    loaderror = true;
  }

  // The reference of the game's clock moves to now; without a server time it is the device's.
  startTime = GetApp().Time();
  serverTime = GetApp().Now();
  bool good = false;
  if (!loaderror) {
    FunManager* clock = FunManager::inst;
    const std::string date = res.Header("Date");
    // The header counts only for an address without "192.168"; otherwise serverTime keeps the
    // device time set above and the clock is told 0 instead of 1.
    if (url.find("192.168") == std::string::npos && !date.empty()) {
      serverTime = CFunc::ObjToDateTime(date);
      if (clock) clock->SetServerTime(1, serverTime);
    } else if (clock) {
      clock->SetServerTime(0, GetApp().Now());
    }

    if (res.body.find(kSuc) != std::string::npos) {
      config = initCdnConfig(res.body, 1);
      good = config != nullptr;
      // Applying needs only a document that parses; caching also needs the state "suc". The save
      // comes before CdnConfigLoadOver copies a channel's entry over the top-level values, so the
      // cached copy keeps the document's own.
      if (config && config->state == "suc") {
        if (!tbl_db::save(config->ToString(), configJson::lan_sys)) {
          spdlog::error("缓存远程参数失败 {}", tbl_db::FilePath(configJson::lan_sys));
        }
      }
    } else {
      spdlog::error("Http获取远程参数请求失败");
      loaderror = true;
    }
  }
  // Forgotten before the handover: if a handler called below starts another load, LoadCdnConfig
  // would otherwise stop the routine that is still running it.
  fetchRoutine_ = {};

  if (good) {
    CdnConfigLoadOver();
    co_return;
  }

  // The cached copy of the last good load.
  const std::string cached = tbl_db::read(configJson::lan_sys);
  if (!cached.empty() && cached.find(kSuc) != std::string::npos) {
    auto record = initCdnConfig(cached, 0);
    // The minimum version is asked of the cached copy only; a fetched document is taken whatever
    // its ver.
    if (record && record->ver >= globalData::allowMinVerGameJson) {
      config = std::move(record);
      CdnConfigLoadOver();
      co_return;
    }
  }

  spdlog::error("Http获取远程参数请求失败2");
  loaderror = true;
  if (screens) screens->ShowNetworkError();
  if (CAnalytics::inst) CAnalytics::inst->AppLoadErrEvent("load_game_json");
}

std::unique_ptr<configJson> XMLRoot::initCdnConfig(const std::string& result, int isLocal) {
  std::string error;
  auto record = configJson::Parse(result, &error);
  if (!record && isLocal == 1) spdlog::error("CdnConfig error{}", error);
  return record;
}

void XMLRoot::CdnConfigLoadOver() {
  // The record is in use before the legacy store reads it (NetStatus, the AB tests).
  if (!config) config = std::make_unique<configJson>();
  configJson::Use(config.get());

  if (DB::instance) DB::instance->initDB();
  StartStep("load_game_json");

  const std::string keyTail =
      configJson::lan_sys.size() > 2 ? configJson::lan_sys.substr(2) : std::string();
  if (!config->cdnUrl.empty()) globalData::_nowResUrl = config->cdnUrl + "/zh" + keyTail;
  if (!config->webUrl.empty()) globalData::_webUrl = config->webUrl;

  if (!config->apk_channel.empty()) {
    const std::string channel = ABData::GetChannelName();
    if (CAnalytics::inst) CAnalytics::inst->WriteSingleAttrib("channel2", channel);
    // Written once: a time already stored is kept on later loads.
    if (CFunc::PPGetString("CN_LoginTime").empty()) {
      CFunc::PPSetString("CN_LoginTime", CFunc::DateTime2Str(serverTime));
    }
    ApplyChannelEntry(channel);
  }

  auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(freeChannel, config->freeChannel);
  append(ecpmConmparedValues, config->ecpmComparedValues);
  append(attributionCodes, config->attributionCode);
  append(channelList, config->channelList);
  append(click_throughRate, config->click_throughRate);
  append(continuousNum, config->continuousNum);
  append(clickThinkEvents, config->clickThinkEvents);
  append(ecpmThinkEvents, config->ecpmThinkEvents);

  // Rebuilt from nothing, so packages a newer document drops disappear; of two entries with the
  // same n the later one stays.
  pkgDict.clear();
  for (const PkgData& entry : config->pkg.pkgdatas) pkgDict[entry.n] = entry;

  if (screens) screens->ConfigApplied();
}

// The channel's own entry is used alone, without filling gaps from "0". With
// {"a":{"apkvercode":7},"0":{"apkvercode":5}}, channel a gets 7 and other channels get 5. A key
// that is missing or null in the chosen entry leaves the top-level value.
void XMLRoot::ApplyChannelEntry(const std::string& channel) {
  const nlohmann::ordered_json& channels = config->apk_channel;
  auto entry = channels.find(channel);
  if (entry == channels.end()) entry = channels.find("0");
  if (entry == channels.end() || !entry->is_object()) return;
  auto copyInt = [&](const char* key, int32_t& out) {
    auto it = entry->find(key);
    if (it != entry->end() && !it->is_null()) out = CFunc::ObjToInt32(nlohmann::json(*it));
  };
  auto copyText = [&](const char* key, std::string& out) {
    auto it = entry->find(key);
    if (it != entry->end() && !it->is_null()) out = CFunc::ObjToStr(nlohmann::json(*it));
  };
  copyInt("apkautoupdate", config->apkautoupdate);
  copyInt("apkvercode", config->apkvercode);
  copyText("apkurl", config->apkurl);
  copyText("apkver", config->apkver);
  copyInt("apkaddr", config->apkaddr);
  copyInt("ad_version", config->ad_version);
}
