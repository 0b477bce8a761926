// The wallet panel ("purseUI"): the balance, the withdrawal tiers whose buttons lead through the
// captcha to a withdrawal, the rules and the records. Reached through Instance.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "engine/Tween.h"
#include "game/app/UIPanel.h"
#include "game/server/AccountRecords.h"

class AmountItem;
namespace engine::ui {
class Button;
class CanvasGroup;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine::ui

class MyPurseUI : public UIPanel<MyPurseUI> {
 public:
  MyPurseUI() : UIPanel<MyPurseUI>("purseUI") {}

  // The tip's time at full view, then its fade.
  static constexpr float kTipsSeconds = 2;
  static constexpr float kTipsFadeSeconds = 0.5f;
  // Tier items per row of the list, and the gap between rows.
  static constexpr int kColumns = 3;
  static constexpr float kRowSpacing = 18;

  // The tier items, one per tier of the dictionary, in its order, created once.
  std::vector<AmountItem*> amountItems;
  bool hasCreatItem = false;
  // The tier being withdrawn.
  std::optional<WithdrawRecords> curChooseWithdrawRecords;
  bool inited = false;
  // The balances as shown: coupons, and "约{0}元".
  std::string curRedNumText;
  std::string amountText;
  // The tip over the tiers: its text, whether one shows, and its opacity.
  std::string tipsText;
  bool isTipsShow = false;
  float tipsAlpha = 0;

  // Elements of the layout (null when the panel runs without one).
  engine::ui::Text* curRedNumTextLabel = nullptr;
  engine::ui::Text* amountTextLabel = nullptr;
  engine::Object* noMoneyTips = nullptr;
  engine::ui::Text* tipsTextLabel = nullptr;
  engine::Object* needToKnowObj = nullptr;
  engine::ui::Button* closeBtn = nullptr;
  engine::ui::Button* recordBtn = nullptr;
  engine::ui::Button* ruleBtn = nullptr;
  engine::ui::Button* ruleCloseBtn = nullptr;
  engine::ui::ScrollRect* tierList = nullptr;
  // The item template (hidden) inside the list's content.
  engine::Object* amountItem = nullptr;

  void Awake() override;

  // Opens the wallet.
  void InitMyPurseUI();
  // Redraws the balances and the tiers' progress; called on every account reply.
  void RefreshAmouont();
  // Redraws every tier's progress, asks again for its withdrawals left and scrolls the list
  // back to the top.
  void RefreshWithdrawDic();
  // Requests the withdrawal of the chosen tier (nothing without one).
  void RetryToWithdraw();

  // Button handlers.
  void OnClickTier(AmountItem& item);
  void OnClickClose();
  void OnClickRecords();
  void OnClickRules();
  void OnClickCloseRules();

  // Shows the tip over the tiers, unless one shows already.
  void ShowTips(const std::string& text);

 private:
  void WireButtons();
  void RefreshBalances();
  void CreatItems();
  AmountItem* CreatItem(const WithdrawRecords& tier, size_t index, const nlohmann::json* layout);
  void HideTips();
  void SetTipsAlpha(float a);
  engine::Routine FadeTips();

  engine::RoutineId tipsRoutine_{};
  engine::TweenPtr tipsFade_;
};
