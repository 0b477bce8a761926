// The login screen's world (AccountWorld) with the real-name panel on the shipped layout and the
// anti-addiction service played by the same scripted server.
#pragma once

#include <string>

#include "AccountWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/account/AuditVerification.h"

namespace account_test {

struct AuditWorld : AccountWorld {
  AuditVerification* audit = nullptr;

  explicit AuditWorld(int w = 1080, int h = 1920) : AccountWorld(w, h) {
    app.OverrideSetting("antiAddictionUrl", server->Url());
    if (!ui) return;
    audit = Attach<AuditVerification>("AuditVerificationUI");
    main->auditVerification = audit;
    app.Step(kDt);
  }

  // The service answers a check with this envelope.
  void Answer(int32_t code, const std::string& msg, const Json& records) {
    server->Raw(AuditVerification::kCheckPath, 200,
                Json{{"code", code}, {"msg", msg}, {"records", records}}.dump(),
                "application/json;charset=utf-8");
  }
  // Types into an entry field of the form as a player does: a tap, then the keyboard.
  void Type(const std::string& field, const std::string& text) {
    Tap("realNameObj/" + field);
    app.GetInput().TextEntered(text);
    app.Step(kDt);
  }
  // Fills in the form and submits it; true once the service's answer has been handled.
  bool Submit(const std::string& name, const std::string& cardNo) {
    Type("nameInput", name);
    Type("cardInput", cardNo);
    const size_t before = server->Requests(AuditVerification::kCheckPath).size();
    Tap("bindBtn");
    return StepUntil([&] {
      return server->Requests(AuditVerification::kCheckPath).size() > before && !audit->submitting;
    });
  }
};

}  // namespace account_test
