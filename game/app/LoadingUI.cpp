/*
 * Drives the loading screen: InitLoadingUI resets and shows it, and SetSlider moves the progress
 * until 1 closes it.
 */
#include "game/app/LoadingUI.h"

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/account/LoginUI.h"

LoadingUI* LoadingUI::inst = nullptr;

void LoadingUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  txt = Find<engine::ui::Text>("txt");
  slider = Find<engine::ui::Slider>("slider");
}

void LoadingUI::InitLoadingUI() {
  // Laid out as the login screen's loading view that follows it: one loading screen throughout.
  LoginUI::Adapt(GetApp(), FindObject("adaptation"));
  SetSlider(0);
  GetObject().SetActive(true);
}

void LoadingUI::SetText(const std::string& str) {
  if (txt) txt->text = str;
}

// 0.99 leaves the screen up and 1 hides it; a lower value afterwards does not bring it back, only
// InitLoadingUI does.
void LoadingUI::SetSlider(float x) {
  progress_ = x;
  if (slider) slider->SetValue(x);
  if (x >= 1) OnClose();
}

void LoadingUI::OnClose() {
  GetObject().SetActive(false);
}

// Without a slider this returns the last value passed to SetSlider.
float LoadingUI::Progress() const {
  return slider ? slider->Value() : progress_;
}
