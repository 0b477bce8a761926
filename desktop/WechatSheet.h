// The desktop's WeChat authorization sheet: while the WeChat stand-in waits for the player's
// answer, a sheet slides over the game ("微信授权", with allow and cancel) and answers it.
#pragma once

#include "engine/Component.h"

namespace engine {
class Object;
}

namespace desktop {

class WechatSheet : public engine::Component {
 public:
  // Puts the sheet into the App's scene and the WeChat stand-in into its asking mode.
  static WechatSheet& Install(engine::App& app);

  void Update() override;
  bool Shown() const;

 private:
  void Build();
  void Answer(bool allow);

  engine::Object* view_ = nullptr;
};

}  // namespace desktop
