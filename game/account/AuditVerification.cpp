/*
 * Drives a panel that shows one of three views, sends the typed name and card number to the
 * identity check, and lets play go on or offers the way out of the game. Awake looks up the
 * widgets, and the first Show connects the buttons. A bind click goes through CheckRequestBody and
 * Submit to OnCheckReply, which closes the panel or switches it to the exit view. The submitting
 * flag is shared along that path, so a further click does nothing while a request is out.
 */
#include "game/account/AuditVerification.h"

#include <spdlog/spdlog.h>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/account/IdentityInfo.h"
#include "game/ads/Analytics.h"
#include "game/app/MusicManager.h"
#include "game/app/QuitGame.h"
#include "game/app/UITextHint.h"
#include "game/player/UserDataStorage.h"
#include "game/server/CWebRequest.h"
#include "game/server/RecordReader.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

AuditVerification* AuditVerification::inst = nullptr;

namespace {

constexpr const char* kDefaultPackageId = "com.harlow.seekgrid.cn";

void SetShown(engine::Object* obj, bool shown) {
  if (obj) obj->SetActive(shown);
}

}  // namespace

void AuditVerification::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  nameInput = Find<engine::ui::InputField>("nameInput");
  cardInput = Find<engine::ui::InputField>("cardInput");
  bindBtn = Find<engine::ui::Button>("bindBtn");
  confimBtn = Find<engine::ui::Button>("confimBtn");
  closeBtn = Find<engine::ui::Button>("closeBtn");
  realNameObj = FindObject("realNameObj");
  exitGameObj = FindObject("exitGameObj");
  age_AppApproproateTipsObj = FindObject("age_AppApproproateTipsObj");
}

void AuditVerification::Init() {
  // Show calls this on every opening; without the flag each one would add another set of listeners
  // and a single click would act several times.
  if (inited) return;
  inited = true;
  if (bindBtn) bindBtn->onClick.AddListener([this] { OnClickBind(); });
  if (confimBtn) confimBtn->onClick.AddListener([this] { OnClickConfirm(); });
  if (closeBtn)
    closeBtn->onClick.AddListener([this] {
      MusicManager::PlayUIClick();
      OnClickClose();
    });
}

void AuditVerification::Show(View view) {
  Init();
  shownView = view;
  GetObject().SetActive(true);
  // Each view is compared with the requested one, so moving from the real-name form to the exit
  // view hides the form without closing the panel.
  SetShown(realNameObj, view == View::RealName);
  SetShown(exitGameObj, view == View::ExitGame);
  SetShown(age_AppApproproateTipsObj, view == View::AgeAppropriateTips);
  RegisterPanel();
}

void AuditVerification::ShowRealName() {
  Show(View::RealName);
}

void AuditVerification::ShowExitGame() {
  Show(View::ExitGame);
}

void AuditVerification::ShowAgeAppropriateTips() {
  Show(View::AgeAppropriateTips);
}

std::string AuditVerification::CheckRequestBody(const std::string& key,
                                                const std::string& packageName,
                                                const std::string& name, const std::string& cardNo,
                                                const std::string& distinctId) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["packageName"] = packageName;
  body["name"] = name;
  body["cardNo"] = cardNo;
  body["shushuDistinctId"] = distinctId;
  // The key and the values are joined without separators, so name "ab" and card "12" contribute
  // "ab12". Changing the order changes the sign; the key itself is not a field of the body.
  body["sign"] = CFunc::CommonMD5(key + packageName + name + cardNo + distinctId);
  // Typed text that is not valid UTF-8 goes as the replacement character instead of failing.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AuditVerification::OnClickBind() {
  MusicManager::PlayUIClick();
  if (submitting) return;
  engine::App& app = GetApp();
  const std::string body =
      CheckRequestBody(app.SettingString("antiAddictionKey"),
                       app.SettingString("antiAddictionPackageId", kDefaultPackageId),
                       nameInput ? nameInput->GetText() : std::string(),
                       cardInput ? cardInput->GetText() : std::string(),
                       ORBSDK::Analytics::getThinkDataDistinctId());
  StartRoutine(Submit(body));
}

engine::Routine AuditVerification::Submit(std::string body) {
  CWebRequest* web = CWebRequest::inst;
  if (!web) {
    spdlog::error("real-name check: no request layer");
    co_return;
  }
  submitting = true;
  // This lives in the coroutine's frame, so the reference held by the callback is good only until
  // Submit ends.
  bool answered = false;
  const std::string url = GetApp().SettingString("antiAddictionUrl") + kCheckPath;
  co_await web->GetAuthentication(
      std::move(body), url,
      [this, &answered](int32_t state, const std::string& msg, const nlohmann::json& records,
                        const nlohmann::json&) {
        answered = true;
        submitting = false;
        OnCheckReply(state, msg, records);
      },
      "POST");
  // Covers the request that ends without the callback running; otherwise the bind button would
  // stay dead.
  submitting = false;
  // A reply that is no envelope ends the request without an answer.
  if (!answered) UITextHint::ShowHint(kNoAnswerHint);
}

void AuditVerification::OnCheckReply(int32_t state, const std::string& msg,
                                     const nlohmann::json& records) {
  std::optional<IdentityInfo> info =
      state == 6000 ? RecordReader::Read<IdentityInfo>(records) : std::nullopt;
  // Another state, unreadable records and a valid other than 1 all end here, with the typed text
  // left in place for another try.
  if (!info || info->valid != 1) {
    UITextHint::ShowHint(msg.empty() ? kNoAnswerHint : msg);
    return;
  }
  // The form has done its work: nothing typed stays on screen.
  if (nameInput) nameInput->SetText("", false);
  if (cardInput) cardInput->SetText("", false);
  if (UserDataStorage* record = UserDataStorage::inst) {
    // Stored before the age decision, so a player sent to the exit view has the birthday recorded
    // too.
    record->userBirthday = info->birthday;
    record->SaveUserContentsToNetwork();
  }
  if (MayPlay(info->getAge(), Fun::GetServerDate())) {
    UITextHint::ShowHint(kSuccessHint);
    OnClickClose();
  } else {
    ShowExitGame();
  }
}

void AuditVerification::OnClickConfirm() {
  MusicManager::PlayUIClick();
  QuitGame::ExitGameConfirm("");
}

void AuditVerification::OnClickClose() {
  GetObject().SetActive(false);
  shownView = View::None;
  UnregisterPanel();
}

int32_t AuditVerification::GetDayOfWeek(DateTime t) {
  // tm_wday counts from Sunday as 0, so Sunday becomes 7, Monday 1 and Saturday 6.
  static constexpr int32_t kDays[7] = {7, 1, 2, 3, 4, 5, 6};
  return kDays[IdentityInfo::LocalTime(t).tm_wday % 7];
}

bool AuditVerification::IsPlayTime(DateTime t) {
  const int32_t day = GetDayOfWeek(t);
  // Friday to Sunday, from 20:00:00 to 20:59:59 local time: Friday 20:30 passes, Friday 21:00 does
  // not.
  return day >= 5 && day <= 7 && IdentityInfo::LocalTime(t).tm_hour == 20;
}

bool AuditVerification::MayPlay(int32_t age, DateTime t) {
  // Age 30 passes at any hour; age 12 passes on Saturday at 20:15 but not at 19:59.
  return age > 18 || IsPlayTime(t);
}
