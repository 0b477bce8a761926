// The withdrawal captcha ("verificationUI"), reached through inst: the player slides a jigsaw
// piece onto its hole in a picture; a release on the server's target lets the wallet withdraw.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "game/app/UIPanelBase.h"

namespace engine {
class Object;
namespace ui {
class CanvasGroup;
class Image;
class RectTransform;
class Slider;
}  // namespace ui
}  // namespace engine

class VerificationUI : public UIPanelBase {
 public:
  VerificationUI() : UIPanelBase("verificationUI") {}
  static VerificationUI* inst;

  // A release this close to the target (a fraction of the track) passes.
  static constexpr float kTolerance = 0.01f;
  // Seconds without input before a new captcha is asked for.
  static constexpr float kNoActionSeconds = 30;
  // The wrong-answer and time-out notices show this long.
  static constexpr float kNoticeSeconds = 1.5f;
  // Wrong answers that close the panel.
  static constexpr int32_t kMaxWrong = 3;
  // The part of the picture's width the track leaves: the piece's width.
  static constexpr float kPieceWidth = 150;

  // The track length (the picture's width less the piece), the target fraction, the vertical
  // offset of hole and piece, wrong answers on this captcha, seconds of inactivity left.
  float totalWidth = 0;
  float finalValue = 0;
  float y_H = 0;
  int32_t wrongNum = 0;
  float noActionTimer = kNoActionSeconds;
  engine::RoutineId noActionRoutinue{};
  bool inited = false;
  // What the panel shows (kept also without a layout): shown, the pictures drawn ("Image" n and
  // "Jigsaw" m), the hint, input taking touches, the two notices, and the piece's x.
  bool visible = false;
  int32_t imageIndex = 1;
  int32_t jigsawIndex = 1;
  bool hintShown = false;
  bool inputEnabled = false;
  bool wrongShown = false;
  bool timeOutShown = false;
  float pieceX = 0;

  // Elements of the layout (null when the panel runs without one).
  engine::ui::RectTransform* bg = nullptr;
  engine::ui::Image* bg1 = nullptr;
  engine::ui::Image* bg2 = nullptr;
  engine::ui::RectTransform* whiteMask = nullptr;
  engine::ui::Image* whiteMask_Img = nullptr;
  engine::ui::RectTransform* colorMask = nullptr;
  engine::ui::Image* colorMask_Img = nullptr;
  engine::ui::Image* alphaMask_Img = nullptr;
  // The picture part inside the piece: the picture, clipped to the piece's shape.
  engine::ui::RectTransform* colorBg = nullptr;
  engine::ui::Slider* slider = nullptr;
  engine::Object* tipText = nullptr;
  engine::ui::CanvasGroup* group = nullptr;
  engine::Object* checkWrong_Obj = nullptr;
  engine::Object* timeOut_Obj = nullptr;

  void Awake() override;
  void Update() override;

  // Shows a new captcha whose target is prog.
  void InitValue(float prog);
  // The slider's value (0 .. 1).
  float SliderValue() const;
  // Checks the answer at the slider's value: a pass goes to the server and closes the panel,
  // a miss shows the notice and lets the player try again (or closes at the third).
  void CheckAnswer();

 private:
  // One jigsaw shape's picture copies: each clipped to a run of rows of the shape.
  struct PieceShape {
    engine::Object* root = nullptr;
    std::vector<engine::ui::Image*> pictures;
  };

  void OnSliderChanged(float value);
  void ShowPictures();
  PieceShape* ShapeOf(const std::string& jigsaw);
  void LoadShapes();
  void PlacePiece(float x);
  void PlacePicture(float x, float y);
  void SetInput(bool on);
  void ShowHint(bool shown);
  void ShowNotice(engine::Object* notice, bool& state, bool shown);
  void ClosePanel();
  engine::Routine NoAction();
  engine::Routine AfterWrongAnswer();

  // The rows of each shape in sprite pixels (y from the top): {y, h, x, w}.
  std::map<std::string, std::vector<std::array<float, 4>>> shapeRows_;
  bool shapesLoaded_ = false;
  std::map<std::string, PieceShape> shapes_;
  PieceShape* shownShape_ = nullptr;
  engine::RoutineId wrongRoutine_{};
  float sliderValue_ = 0;
  float pictureX_ = 0, pictureY_ = 0;
};
