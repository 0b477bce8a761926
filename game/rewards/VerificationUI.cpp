/*
 * Runs a slide-to-fit captcha from a target fraction to a verdict. InitValue draws the pictures,
 * puts the hole at the target and starts an inactivity countdown; Update then moves the piece with
 * the slider and, on release, hands over to CheckAnswer. A hit sends the slider's value to the
 * NetworkManager and closes the panel, while a miss leaves AfterWrongAnswer to reset the piece or
 * close. Touches are read only while inputEnabled is set, so a step that clears it relies on a
 * later reset, a new captcha or the closing of the panel. Layout elements may be null; the state
 * fields are kept either way.
 */
#include "game/rewards/VerificationUI.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/analytics/CAnalytics.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"

VerificationUI* VerificationUI::inst = nullptr;

namespace {

// Written by the atlas tool beside the atlases: the rows inside each jigsaw's rim.
constexpr const char* kShapesFile = "/ui/jigsaw_shapes.json";

// Both anchors share one point, so sizeDelta is the rect's full size and not a difference from its
// parent's.
engine::ui::RectTransform& AddRect(engine::Object& obj, engine::Vec2 anchor, engine::Vec2 pivot,
                                   engine::Vec2 pos, engine::Vec2 size) {
  auto& rt = obj.AddComponent<engine::ui::RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

}  // namespace

void VerificationUI::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
  bg = Find<engine::ui::RectTransform>("bg");
  bg1 = Find<engine::ui::Image>("bg1");
  bg2 = Find<engine::ui::Image>("bg2");
  whiteMask = Find<engine::ui::RectTransform>("whiteMask");
  whiteMask_Img = Find<engine::ui::Image>("whiteMask_Img");
  colorMask = Find<engine::ui::RectTransform>("colorMask");
  colorMask_Img = Find<engine::ui::Image>("colorMask_Img");
  alphaMask_Img = Find<engine::ui::Image>("alphaMask_Img");
  colorBg = Find<engine::ui::RectTransform>("colorBg");
  slider = Find<engine::ui::Slider>("slider");
  tipText = FindObject("tipText");
  group = Find<engine::ui::CanvasGroup>("group");
  checkWrong_Obj = FindObject("checkWrong_Obj");
  timeOut_Obj = FindObject("timeOut_Obj");
}

// sliderValue_ stands in when the layout has no slider, which is why the resets write both.
float VerificationUI::SliderValue() const {
  return slider ? slider->Value() : sliderValue_;
}

void VerificationUI::InitValue(float prog) {
  // Done for the first captcha only, so the slider gets a single listener. A picture 750 wide
  // leaves a track of 600; without bg the track stays 0.
  if (!inited) {
    inited = true;
    if (bg) totalWidth = bg->Size().x - kPieceWidth;
    if (slider) slider->onValueChanged.push_back([this](float v) { OnSliderChanged(v); });
  }
  GetObject().SetActive(true);
  visible = true;
  ShowNotice(timeOut_Obj, timeOutShown, false);
  // A new captcha ends whatever the last one still had to show.
  if (wrongRoutine_) StopRoutine(wrongRoutine_);
  wrongRoutine_ = {};
  ShowNotice(checkWrong_Obj, wrongShown, false);

  // Has to run before the hole is measured below, because it resizes whiteMask to the drawn
  // jigsaw's sprite.
  ShowPictures();
  if (slider) slider->SetValue(0);
  sliderValue_ = 0;
  ShowHint(true);
  SetInput(true);

  const float holeHeight = whiteMask ? whiteMask->Size().y : kPieceWidth;
  const float bgHeight = bg ? bg->Size().y : holeHeight;
  // Half of the spare height: a picture 400 high with a hole of 150 allows offsets from -125 to
  // 125. Without bg both heights are equal and the offset is 0.
  const float range = (bgHeight - holeHeight) / 2;
  y_H = range > 0 ? CFunc::randomn.Range(-range, range) : 0.f;
  if (whiteMask) whiteMask->anchoredPosition = {totalWidth * prog, y_H};
  // Shifts the picture inside the piece so that the piece shows what belongs at the hole. With a
  // track of 600 and a target of 0.5 the hole is at 300 and the shift is 600 - 300 = 300; -y_H
  // cancels the piece's own vertical offset.
  PlacePicture(totalWidth - totalWidth * prog, -y_H);
  PlacePiece(0);

  wrongNum = 0;
  finalValue = prog;
  noActionTimer = kNoActionSeconds;
  // Only one countdown may run, as a second one would also take its seconds off the shared
  // noActionTimer.
  if (noActionRoutinue) StopRoutine(noActionRoutinue);
  noActionRoutinue = StartRoutine(NoAction());

  if (CAnalytics::inst) CAnalytics::inst->OnSwipeVerificationShow();
  RegisterPanel();
}

void VerificationUI::ShowPictures() {
  imageIndex = CFunc::randomn.Range(1, 4);
  jigsawIndex = CFunc::randomn.Range(1, 4);
  const std::string image = "Image" + std::to_string(imageIndex);
  const std::string jigsaw = "Jigsaw" + std::to_string(jigsawIndex);
  for (engine::ui::Image* picture : {bg1, bg2}) {
    if (!picture) continue;
    picture->SetSprite(image);
    picture->SetNativeSize();
  }
  for (engine::ui::Image* shape : {whiteMask_Img, colorMask_Img, alphaMask_Img}) {
    if (!shape) continue;
    shape->SetSprite(jigsaw);
    shape->SetNativeSize();
  }
  // The hole and the piece are the shape's size.
  if (const engine::ui::Sprite* sprite = whiteMask_Img ? whiteMask_Img->GetSprite() : nullptr) {
    const engine::Vec2 size{static_cast<float>(sprite->w), static_cast<float>(sprite->h)};
    for (engine::ui::RectTransform* rt : {whiteMask, colorMask})
      if (rt) rt->sizeDelta = size;
  }
  // Hidden before the lookup, since the same jigsaw can be drawn twice in a row and is then shown
  // again below.
  if (shownShape_) shownShape_->root->SetActive(false);
  shownShape_ = ShapeOf(jigsaw);
  if (!shownShape_) return;
  shownShape_->root->SetActive(true);
  for (engine::ui::Image* picture : shownShape_->pictures) {
    picture->SetSprite(image);
    picture->SetNativeSize();
  }
  // Copies built just now have no offset yet, and reused ones may hold an older one. InitValue
  // sets the offset for the new target afterwards.
  PlacePicture(pictureX_, pictureY_);
}

void VerificationUI::LoadShapes() {
  if (shapesLoaded_) return;
  // Set before reading, so a file that fails is not read and warned about again with each new
  // shape.
  shapesLoaded_ = true;
  const auto text = engine::files::ReadAll(GetApp().PackagedDataPath() + kShapesFile);
  // With exceptions turned off, a parse error gives a discarded value, which fails the is_object
  // test; a file that could not be read ends there too.
  const nlohmann::json doc = nlohmann::json::parse(text.value_or(""), nullptr, false);
  if (!doc.is_object()) {
    spdlog::warn("captcha: {} cannot be read; the piece shows without its picture", kShapesFile);
    return;
  }
  for (const auto& [name, shape] : doc.items()) {
    std::vector<std::array<float, 4>>& rows = shapeRows_[name];
    if (!shape.is_object() || !shape.contains("rows") || !shape["rows"].is_array()) continue;
    for (const auto& row : shape["rows"]) {
      if (!row.is_array() || row.size() != 4) continue;
      std::array<float, 4> r{};
      bool numbers = true;
      for (size_t i = 0; i < 4; ++i) {
        // Once one entry is not a number the rest are not converted, because get<float> throws on
        // other types. The whole row is then dropped.
        numbers = numbers && row[i].is_number();
        if (numbers) r[i] = row[i].get<float>();
      }
      if (numbers) rows.push_back(r);
    }
  }
}

// Builds a shape's objects on first use and returns the kept ones after that. The pointer stays
// valid as more shapes are added, since std::map does not move its elements; shownShape_ depends
// on this.
VerificationUI::PieceShape* VerificationUI::ShapeOf(const std::string& jigsaw) {
  if (!colorBg) return nullptr;
  if (auto it = shapes_.find(jigsaw); it != shapes_.end()) return &it->second;
  LoadShapes();
  PieceShape& shape = shapes_[jigsaw];
  shape.root = colorBg->GetObject().CreateChild("shape_" + jigsaw);
  shape.root->AddComponent<engine::ui::RectTransform>().Stretch();
  // Each run of rows clips a copy of the picture that covers the whole piece, so together the
  // copies show the picture in the piece's shape.
  const engine::Vec2 piece = colorBg->Size();
  const engine::Vec2 picture = bg ? bg->Size() : engine::Vec2{0, 0};
  for (const auto& [y, h, x, w] : shapeRows_[jigsaw]) {
    engine::Object* strip = shape.root->CreateChild("row");
    // y counts down from the top while positions count up, hence the minus: the row {10, 20, 5,
    // 80} gives a strip 80 by 20 at (5, -10).
    AddRect(*strip, {0, 1}, {0, 1}, {x, -y}, {w, h});
    strip->AddComponent<engine::ui::RectMask>();
    engine::Object* frame = strip->CreateChild("frame");
    // Undoes the strip's offset, (-5, 10) in that example, so every frame lies exactly over the
    // piece whichever strip it is in.
    AddRect(*frame, {0, 1}, {0, 1}, {-x, y}, piece);
    engine::Object* copy = frame->CreateChild("picture");
    // Fixed to the frame's right edge and middle, the reference point for the offsets PlacePicture
    // sets.
    AddRect(*copy, {1, 0.5f}, {1, 0.5f}, {0, 0}, picture);
    auto& image = copy->AddComponent<engine::ui::Image>();
    image.raycastTarget = false;
    shape.pictures.push_back(&image);
  }
  return &shape;
}

void VerificationUI::PlacePiece(float x) {
  pieceX = x;
  if (colorMask) colorMask->anchoredPosition = {x, y_H};
}

void VerificationUI::PlacePicture(float x, float y) {
  pictureX_ = x;
  pictureY_ = y;
  if (!shownShape_) return;
  for (engine::ui::Image* picture : shownShape_->pictures)
    if (auto* rt = picture->GetObject().GetComponent<engine::ui::RectTransform>())
      rt->anchoredPosition = {x, y};
}

void VerificationUI::Update() {
  // Touches count only while the player may drag (not while an answer is being shown).
  if (!inputEnabled) return;
  const engine::Input& input = GetApp().GetInput();
  if (input.TouchCount() == 0) return;
  const engine::Touch& touch = input.GetTouch(0);
  if (touch.phase == engine::TouchPhase::Moved) {
    // The piece follows touches and not the slider's callback, so code that resets the slider must
    // also call PlacePiece(0).
    PlacePiece(totalWidth * SliderValue());
  } else if (touch.phase == engine::TouchPhase::Ended) {
    // A release at 0 is no answer and costs no try. Otherwise input goes off first, so no second
    // release is judged while the first is being handled.
    if (SliderValue() > 0) {
      SetInput(false);
      CheckAnswer();
    }
    noActionTimer = kNoActionSeconds;
  }
}

void VerificationUI::OnSliderChanged(float value) {
  noActionTimer = kNoActionSeconds;
  // Setting the slider back to 0 must not hide the hint that the resets show.
  if (value > 0) ShowHint(false);
}

void VerificationUI::CheckAnswer() {
  const float value = SliderValue();
  // Compares fractions of the track: with a target of 0.5, 0.505 passes and 0.52 misses. On a
  // track of 600 the tolerance is 6 units either way.
  if (std::fabs(value - finalValue) <= kTolerance) {
    if (NetworkManager::inst) NetworkManager::inst->CheckCaptchaValue(CFunc::NumberText(value));
    ClosePanel();
    return;
  }
  ++wrongNum;
  ShowNotice(checkWrong_Obj, wrongShown, true);
  if (wrongRoutine_) StopRoutine(wrongRoutine_);
  wrongRoutine_ = StartRoutine(AfterWrongAnswer());
}

engine::Routine VerificationUI::AfterWrongAnswer() {
  co_await engine::WaitSeconds(kNoticeSeconds);
  // Cleared first, so that ClosePanel below does not stop the very routine it is called from.
  wrongRoutine_ = {};
  ShowNotice(checkWrong_Obj, wrongShown, false);
  if (wrongNum >= kMaxWrong) {
    // The withdrawal is dropped; the wallet keeps its chosen tier.
    ClosePanel();
    co_return;
  }
  PlacePiece(0);
  if (slider) slider->SetValue(0);
  sliderValue_ = 0;
  ShowHint(true);
  SetInput(true);
}

engine::Routine VerificationUI::NoAction() {
  while (true) {
    co_await engine::WaitSeconds(1);
    // Slider changes and releases refill the timer, so the notice comes only after 30 ticks in a
    // row without either.
    noActionTimer -= 1;
    if (noActionTimer > 0) continue;
    ShowNotice(timeOut_Obj, timeOutShown, true);
    SetInput(false);
    co_await engine::WaitSeconds(kNoticeSeconds);
    if (NetworkManager::inst) NetworkManager::inst->GetCaptchaValue();
    // Its reply starts a new captcha (and this countdown afresh); when none comes the
    // player is not left stuck behind the notice: another quiet spell asks again.
    noActionTimer = kNoActionSeconds;
  }
}

void VerificationUI::SetInput(bool on) {
  inputEnabled = on;
  if (group) group->interactable = on;
}

void VerificationUI::ShowHint(bool shown) {
  hintShown = shown;
  if (tipText) tipText->SetActive(shown);
}

void VerificationUI::ShowNotice(engine::Object* notice, bool& state, bool shown) {
  state = shown;
  if (notice) notice->SetActive(shown);
}

void VerificationUI::ClosePanel() {
  // Both routines end here, so neither a countdown nor a pending retry is left to act on a closed
  // panel.
  if (noActionRoutinue) StopRoutine(noActionRoutinue);
  noActionRoutinue = {};
  if (wrongRoutine_) StopRoutine(wrongRoutine_);
  wrongRoutine_ = {};
  SetInput(false);
  visible = false;
  GetObject().SetActive(false);
  UnregisterPanel();
}
