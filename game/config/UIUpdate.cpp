/*
 * Decides whether the update panel opens, fills it and carries out its buttons. InitUpdate
 * compares the app's version with the configured one, and opens the panel when that is newer or a
 * store was passed in. Opening shows the object, starts the announcement fetch, registers the
 * panel and adds "update" to UIMain's endPos; OnClickClose undoes the showing, the registration
 * and the place. The announcement arrives later and changes the text alone, so the buttons work
 * without it.
 */
#include "game/config/UIUpdate.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/App.h"
#include "engine/HttpFetch.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/CVemora.h"
#include "game/ads/CommonUtils.h"
#include "game/app/MusicManager.h"
#include "game/app/UIMain.h"
#include "game/config/UpdateAnnouncement.h"
#include "game/config/configJson.h"
#include "game/config/globalData.h"
#include "game/server/RecordReader.h"
#include "game/util/CFunc.h"

UIUpdate* UIUpdate::inst = nullptr;

void UIUpdate::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  txtDesc = Find<engine::ui::Text>("txtDesc");
  btnOk = Find<engine::ui::Button>("btnOk");
  btnNo = Find<engine::ui::Button>("btnNo");
  btnClose = Find<engine::ui::Button>("btnClose");
  txtVersion = Find<engine::ui::Text>("txtVersion");
  mandatoryTip = FindObject("mandatoryTip");
}

void UIUpdate::Init() {
  // InitUpdate may run more than once; adding the listeners again would make one click run its
  // handler twice.
  if (inited) return;
  inited = true;
  if (btnOk) btnOk->onClick.AddListener([this] { OnClickOk(); });
  for (engine::ui::Button* b : {btnNo, btnClose})
    if (b) b->onClick.AddListener([this] { OnClickClose(); });
  if (txtDesc) txtDesc->text = "";
}

void UIUpdate::SetClosable(bool closable) {
  for (engine::ui::Button* b : {btnNo, btnClose})
    if (b) b->GetObject().SetActive(closable);
  mandatory = !closable;
  if (mandatoryTip) mandatoryTip->SetActive(!closable);
}

std::optional<std::array<int32_t, 3>> UIUpdate::VersionParts(const std::string& name) {
  std::array<int32_t, 3> parts{};
  size_t count = 0, start = 0;
  while (true) {
    const size_t dot = name.find('.', start);
    const std::string part = name.substr(start, dot == std::string::npos ? dot : dot - start);
    if (count == parts.size()) return std::nullopt;
    parts[count++] = CFunc::ObjToInt32(part);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (count != parts.size()) return std::nullopt;
  return parts;
}

void UIUpdate::InitUpdate(const std::string& store) {
  ttupdate = store;
  Init();
  const configJson* config = configJson::inst;
  const std::string newest = config ? config->apkver : std::string();
  const auto cur = VersionParts(ORBSDK::CommonUtils::GetVerName());
  const auto next = VersionParts(newest);
  updateWanted = false;
  // An unreadable version on either side, an empty apkver included, leaves updateWanted false, so
  // only a given store can open the panel.
  if (cur && next) {
    const auto [curMajor, curMinor, curPatch] = *cur;
    const auto [newMajor, newMinor, newPatch] = *next;
    // The parts are checked from the least to the most important, and each later one can overrule
    // the result so far. From 1.2.9 to 1.3.0 the patch sets true, but the older minor sets it back
    // to false. From 2.0.5 to 1.3.1 the minor gives false, then the newer major gives true and
    // takes the closing buttons away.
    if (newPatch > curPatch) {
      SetClosable(true);
      updateWanted = true;
    }
    if (newMinor > curMinor) {
      SetClosable(true);
      updateWanted = true;
    } else {
      updateWanted = updateWanted && newMinor == curMinor;
    }
    if (newMajor > curMajor) {
      SetClosable(false);
      updateWanted = true;
    } else {
      updateWanted = updateWanted && newMajor == curMajor;
    }
  }
  if (!ttupdate.empty() || updateWanted) {
    if (txtVersion) txtVersion->text = newest.empty() ? "" : "最新版本 V" + newest;
    // Must come before RegisterPanel, which adds nothing while the object is hidden.
    GetObject().SetActive(true);
    StartRoutine(FetchAnnouncement());
    RegisterPanel();
    // The place is the panel's: it joins the list only when the panel is shown.
    if (UIMain* ui = UIMain::inst) {
      // A repeated InitUpdate must not list the place twice.
      if (std::find(ui->endPos.begin(), ui->endPos.end(), "update") == ui->endPos.end())
        ui->endPos.push_back("update");
    }
  }
}

engine::Routine UIUpdate::FetchAnnouncement() {
  engine::HttpRequest req;
  req.url = globalData::_nowResUrl + "/update.json?t=" + CFunc::GetRecordID();
  engine::HttpResponse res;
  co_await engine::HttpFetch(std::move(req), &res);
  // An answer with status 400 or above counts as failed too; the panel then stays open with the
  // text it had.
  if (!res.ok || res.status >= 400) {
    spdlog::error("Http获取远程参数请求失败 {}",
                  res.ok ? "HTTP " + std::to_string(res.status) : res.error);
    co_return;
  }
  // A reply without a quoted "suc" anywhere in it is dropped before any parsing.
  if (res.body.find("\"suc\"") == std::string::npos) co_return;
  const auto announcement =
      RecordReader::Read<UpdateAnnouncement>(nlohmann::json::parse(res.body, nullptr, false));
  if (!announcement) co_return;
  if (txtDesc) {
    txtDesc->text = announcement->update;
    // The text's area is sized anew around the new text.
    if (engine::Object* area = txtDesc->GetObject().Parent())
      if (auto* rect = area->GetComponent<engine::ui::RectTransform>()) rect->sizeDelta = {0, 0};
  }
}

void UIUpdate::OnClickOk() {
  MusicManager::PlayUIClick();
  // A store from the store check goes before the configuration. Without one, apkaddr 0 downloads
  // the package from apkurl, 1 opens the shop with an empty name, and other values do nothing. The
  // panel stays open in each case.
  if (!ttupdate.empty()) {
    if (CVemora::instance) CVemora::instance->startShop(ttupdate);
    return;
  }
  const configJson* config = configJson::inst;
  if (!config) return;
  if (config->apkaddr == 0) {
    ORBSDK::CommonUtils::DownLoadAndroidApk(config->apkurl);
  } else if (config->apkaddr == 1 && CVemora::instance) {
    CVemora::instance->startShop("");
  }
}

void UIUpdate::OnClickClose() {
  MusicManager::PlayUIClick();
  UIMain::RemovePlace("update");
  GetObject().SetActive(false);
  UnregisterPanel();
}
