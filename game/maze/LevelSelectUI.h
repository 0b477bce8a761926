// The level select: the half of the game screen that lists every level in a scrolling grid and
// carries the home-screen buttons, the balance, the piggy-bank countdown and the notice strip.
#pragma once

#include <cstdint>
#include <vector>

#include "game/app/UIPanelBase.h"
#include "game/maze/LevelSelectGridItemModel.h"

namespace engine {
class Object;
namespace ui {
class Button;
class ContentSizeFitter;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine
class LevelSelectGridAdapter;

class LevelSelectUI : public UIPanelBase {
 public:
  LevelSelectUI() : UIPanelBase("levelSelectUI") {}
  static LevelSelectUI* Instance;

  engine::ui::Button* settingBtn = nullptr;
  engine::ui::Button* withdrawBtn = nullptr;
  engine::ui::Button* piggyBankBtn = nullptr;
  engine::ui::Button* taskBtn = nullptr;
  engine::ui::Button* dailyBtn = nullptr;
  // Balance and piggy-bank countdown, written by the game screen.
  engine::ui::Text* userAmount_Text = nullptr;
  engine::ui::Text* piggyTime_Text = nullptr;
  // The notice strip, moved by the game screen.
  engine::Object* notice_Obj = nullptr;
  engine::ui::Text* notice_Text = nullptr;
  engine::ui::RectTransform* noticeText_Rect = nullptr;
  engine::ui::RectTransform* noticeMask = nullptr;
  engine::ui::ContentSizeFitter* sizeFitter = nullptr;
  // Where the coupons of the fly effect go.
  engine::Object* effectTarget = nullptr;
  // The grid.
  LevelSelectGridAdapter* detailList = nullptr;

  bool inited = false;
  bool adapterInited = false;
  bool hasCreatAdapter = false;
  std::vector<LevelSelectGridItemModel> list;

  // Not used.
  std::vector<engine::ui::Button*> selectBtns;
  int32_t maxShowLevelNum = 10;
  engine::Object* taskTip = nullptr;
  engine::Object* dailyTip = nullptr;
  engine::ui::RectTransform* adapterRect = nullptr;

  void Awake() override;

  // Opens the level select (hides the in-level part of the game screen).
  void InitLevelSelect();
  // The coupon fly effect while the level select is shown.
  void ShowRedPacketEffect();
  // Type 2: "关卡已完成"; type 1: "关卡未解锁"; other types nothing.
  static void ShowLevelTips(int32_t type);
  // The current level was tapped: back to the in-level part and start it.
  void EnterCurrentLevel();
  // Normalised scroll position (1 = top) that brings level c of n levels into view.
  static float ScrollPositionFor(int32_t c, int32_t n);

  void OnClickSetting();
  void OnClickWithdraw();
  void OnClickPiggyBank();
  void OnClickTask();
  void OnClickDaily();

 private:
  void ScrollToCurrentLevel();
};
