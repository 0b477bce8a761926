#include "game/rewards/RedEnvelopeUI.h"

#include "engine/App.h"
#include "game/app/UIMain.h"

RedEnvelopeUI* RedEnvelopeUI::inst = nullptr;

void RedEnvelopeUI::Awake() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void RedEnvelopeUI::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void RedEnvelopeUI::InitRedEnvelopeUI(RedenvelopeType t) {
  // The panel's pages and buttons follow with its layout.
  type = t;
  packetType = GetType(t);
  if (UIMain::inst) UIMain::inst->AddCurrentPanel("packetUI");
}

std::string RedEnvelopeUI::GetType(RedenvelopeType t) {
  switch (t) {
    case RedenvelopeType::PassLevel:
      return "level_packet";
    case RedenvelopeType::Lucky:
      return "lucky_packet";
    case RedenvelopeType::Batter:
      return "fifth_packet";
    case RedenvelopeType::Task:
      return "daily_task_packet";
    case RedenvelopeType::Daily:
      return "checkin_packet";
    case RedenvelopeType::Achieve:
      return "achievement_task_packet";
    case RedenvelopeType::Bubble:
      return "bubble_packet";
    default:
      return "";
  }
}

void RedEnvelopeUI::ShowAcceptView(int32_t num, int32_t, RedenvelopeType newType) {
  UIMain* ui = UIMain::inst;
  if (newType != RedenvelopeType::None) {
    type = newType;
    packetType = GetType(type);
  } else if (ui && !ui->endPos.empty()) {
    ui->endPos.pop_back();
  }
  getObjShown = true;
  getNum_Text = "红包券x" + std::to_string(num);
  if (ui) {
    ui->endPos.push_back(type == RedenvelopeType::Turntable ? std::string("turntable_packet_get")
                                                            : packetType + "_get");
    ui->AddCurrentPanel("packetUI");
  }
}
