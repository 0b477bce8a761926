// The red-packet panel ("packetUI"): the unopened packet of a type and the opened page with the
// coupons the server granted. Reached through inst.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "game/rewards/RedenvelopeType.h"

class RedEnvelopeUI : public engine::Component {
 public:
  static RedEnvelopeUI* inst;

  void Awake() override;
  void OnDestroy() override;

  RedenvelopeType type = RedenvelopeType::None;
  // Position name of the current type.
  std::string packetType;
  // The opened page is shown, with its amount text.
  bool getObjShown = false;
  std::string getNum_Text;
  // The mask that blocks the panel while the server is asked.
  bool loadingMaskShown = false;

  // Opens the unopened page for a packet of that type.
  void InitRedEnvelopeUI(RedenvelopeType t);
  // Shows the opened page with num coupons; None keeps the current type. originalAmount is
  // not used.
  void ShowAcceptView(int32_t num, int32_t originalAmount, RedenvelopeType newType);
  // The position name of a type; "" outside PassLevel .. Bubble.
  static std::string GetType(RedenvelopeType t);
};
