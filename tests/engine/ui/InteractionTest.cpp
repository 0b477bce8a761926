/*
 * Builds small UI trees from JSON, plays touches and typing on them through the app's input, and
 * checks how the widgets answer. A helper world supplies the app and canvas, finds widgets by
 * element name and turns a place inside an element into screen pixels. Input takes effect when a
 * frame runs, so tests that feed events directly call app.Step before checking, while Tap and Drag
 * can be checked straight away. The last tests cover the app's quit guard and the mapping of
 * desktop key events to text events.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "UiWorld.h"
#include "engine/sdl/SdlInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBehaviour.h"

namespace {

using engine::Vec2;
using ui_test::UiWorld;

// A backdrop that swallows touches, a button on it, and a cover that may lie over the button.
constexpr const char* kPopup = R"({"name":"popup","stretch":true,
  "components":[{"type":"Image","color":"#00000080"}],
  "children":[
    {"name":"okBtn","size":[600,160],"components":[{"type":"Image"},{"type":"Button"}],
     "children":[{"name":"label","stretch":true,"components":[{"type":"Text","text":"确定"}]}]},
    {"name":"cover","size":[300,300],"pos":[0,0],"active":false,"components":[{"type":"Image"}]}
  ]})";

// Counts the clicks on okBtn. The listener holds `this`, so a Popup must stay where it was built
// and must not be copied or moved.
struct Popup : UiWorld {
  int clicks = 0;
  engine::ui::Button* ok = nullptr;
  Popup() {
    Build(kPopup);
    ok = Get<engine::ui::Button>("okBtn");
    ok->onClick.AddListener([this] { ++clicks; });
  }
};

TEST(Click, PressAndReleaseInsideClicksOnceThroughItsLabel) {
  Popup w;
  // The touch lands on the label, near its right end at 0.9 of its width. The label has no Button
  // of its own, so the press has to pass up to its parent okBtn.
  w.Tap(w.PixelsOf("label", {0.9f, 0.5f}));
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(w.canvas->TargetAt(w.canvas->ScreenToCanvas(w.PixelsOf("okBtn"))), w.ok);
}

// The cases share one rule: a click needs a press and a release on the same button, which must be
// visible, uncovered and interactable all the way through. Whatever breaks it, the button must not
// stay pressed either.
TEST(Click, NoClickWithoutPressAndReleaseOnTheButton) {
  struct Case {
    const char* what;
    // May be null when the popup needs no change before the touch; the loop then skips it.
    std::function<void(Popup&)> setup;
    std::function<void(Popup&)> act;
  };
  const Case cases[] = {
      {"released outside", nullptr,
       [](Popup& w) {
         auto& in = w.app.GetInput();
         in.FingerDown(0, w.PixelsOf("okBtn"));
         w.app.Step(1.f / 60);
         // Places are fractions of the element, so 2.0 across is one full width beyond the right
         // edge. The frame before this move lets the button take the press first.
         in.FingerMove(0, w.PixelsOf("okBtn", {2.f, 0.5f}));
         w.app.Step(1.f / 60);
         in.FingerUp(0, w.PixelsOf("okBtn", {2.f, 0.5f}));
         w.app.Step(1.f / 60);
       }},
      {"pressed outside, released inside", nullptr,
       [](Popup& w) {
         auto& in = w.app.GetInput();
         // A height fraction of 3 is two button heights above the top edge, so the press begins on
         // the backdrop.
         in.FingerDown(0, w.PixelsOf("okBtn", {0.5f, 3.f}));
         w.app.Step(1.f / 60);
         in.FingerUp(0, w.PixelsOf("okBtn"));
         w.app.Step(1.f / 60);
       }},
      {"not interactable", [](Popup& w) { w.ok->interactable = false; },
       [](Popup& w) { w.Tap("okBtn"); }},
      {"hidden", [](Popup& w) { w.ok->GetObject().SetActive(false); },
       [](Popup& w) { w.Tap(w.PixelsOf("popup")); }},
      {"covered by an element drawn above it",
       [](Popup& w) { engine::ui::FindElement(*w.canvasObj, "cover")->SetActive(true); },
       [](Popup& w) { w.Tap("okBtn"); }},
      {"in a group that is not interactable",
       [](Popup& w) {
         // The group sits on the button's own object, while the button's own flag stays true; the
         // group alone has to stop the click.
         w.ok->GetObject().AddComponent<engine::ui::CanvasGroup>().interactable = false;
       },
       [](Popup& w) { w.Tap("okBtn"); }},
      {"touch cancelled", nullptr,
       [](Popup& w) {
         auto& in = w.app.GetInput();
         in.FingerDown(0, w.PixelsOf("okBtn"));
         w.app.Step(1.f / 60);
         in.FingerCancel(0);
         w.app.Step(1.f / 60);
       }},
  };
  for (const auto& c : cases) {
    // A fresh popup for each case, so a hidden button or a raised cover does not carry over to the
    // next.
    Popup w;
    if (c.setup) c.setup(w);
    c.act(w);
    EXPECT_EQ(w.clicks, 0) << c.what;
    EXPECT_FALSE(w.ok->IsPressed()) << c.what;
  }
}

TEST(Click, TheButtonShrinksWhilePressedAndComesBack) {
  Popup w;
  auto& in = w.app.GetInput();
  in.FingerDown(0, w.PixelsOf("okBtn"));
  w.app.Step(1.f / 60);
  EXPECT_TRUE(w.ok->IsPressed());
  // The shrink is done through localScale, so other code that sets this button's scale would clash
  // with it.
  EXPECT_LT(w.ok->GetObject().localScale.x, 1.f);
  in.FingerUp(0, w.PixelsOf("okBtn"));
  w.app.Step(1.f / 60);
  EXPECT_FLOAT_EQ(w.ok->GetObject().localScale.x, 1.f);
  EXPECT_EQ(w.clicks, 1);
}

// The toast is built after the popup and stretches over it, so it lies on top. With blocksRaycasts
// off, the tap reaches the button; with it on, the same tap stops at the toast's image and the
// count stays at 1.
TEST(Click, AGroupThatDoesNotBlockLetsTouchesThrough) {
  Popup w;
  // A toast over the button that must not eat its touches.
  w.Build(R"({"name":"toast","stretch":true,
    "components":[{"type":"CanvasGroup","blocksRaycasts":false},{"type":"Image"}]})");
  w.Tap("okBtn");
  EXPECT_EQ(w.clicks, 1);
  w.Get<engine::ui::CanvasGroup>("toast")->blocksRaycasts = true;
  w.Tap("okBtn");
  EXPECT_EQ(w.clicks, 1);
}

// The button is removed while its own click is still being handled, so the code that calls the
// listeners must cope with the panel going away under it.
TEST(Click, AHandlerThatHidesItsPanelIsSafe) {
  Popup w;
  // Added after the counting listener from the constructor. The click is counted and the panel is
  // gone afterwards, so both listeners ran.
  w.ok->onClick.AddListener([&] { w.app.Destroy(engine::ui::FindElement(*w.canvasObj, "popup")); });
  w.Tap("okBtn");
  w.app.Step(1.f / 60);
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(engine::ui::FindElement(*w.canvasObj, "okBtn"), nullptr);
}

// The slider finds its two parts by the names "Fill" and "Handle". Both start at the left edge,
// Fill with no width, and each lies in an area stretched over the 1000 wide track.
constexpr const char* kSlider = R"({"name":"slider","size":[1000,40],
  "components":[{"type":"Image"},{"type":"Slider","fill":"Fill","handle":"Handle"}],
  "children":[
    {"name":"FillArea","stretch":true,"children":[{"name":"Fill","anchorMin":[0,0],"anchorMax":[0,1],"size":[0,0],"components":[{"type":"Image"}]}]},
    {"name":"HandleArea","stretch":true,"children":[{"name":"Handle","anchorMin":[0,0.5],"anchorMax":[0,0.5],"size":[100,100],"components":[{"type":"Image"}]}]}
  ]})";

TEST(Slider, DraggingTheHandleFollowsTheFingerAlongTheTrack) {
  UiWorld w;
  w.Build(kSlider);
  auto* slider = w.Get<engine::ui::Slider>("slider");
  std::vector<float> heard;
  slider->onValueChanged.push_back([&](float v) { heard.push_back(v); });
  // Grab the handle at value 0 and drag it to the middle of the track.
  w.Drag(w.PixelsOf("Handle"), w.PixelsOf("HandleArea", {0.5f, 0.5f}));
  EXPECT_NEAR(slider->Value(), 0.5f, 0.01f);
  ASSERT_FALSE(heard.empty());
  EXPECT_FLOAT_EQ(heard.back(), slider->Value());
  // The fill and the handle show the value.
  auto* fill = w.Get<engine::ui::RectTransform>("Fill");
  // Half of the 1000 wide track is 500; the 10 units of slack cover a value that is only near 0.5.
  EXPECT_NEAR(fill->WorldRect().w, 500, 10);
  // The slider sits in the middle of the canvas, so at half value the handle's centre is at the
  // canvas centre, x = 720.
  EXPECT_NEAR(w.Get<engine::ui::RectTransform>("Handle")->WorldRect().Center().x, 720, 10);
  // Past the end it stops at 1.
  w.Drag(w.PixelsOf("Handle"), w.PixelsOf("HandleArea", {1.6f, 0.5f}));
  // The finger went to 1.6 of the track, so the value has to be clamped and not merely follow it.
  EXPECT_FLOAT_EQ(slider->Value(), 1.f);
}

TEST(Slider, ATapOnTheTrackJumpsThereAndAnInactiveSliderIgnoresTouches) {
  UiWorld w;
  w.Build(kSlider);
  auto* slider = w.Get<engine::ui::Slider>("slider");
  // No handle is touched here: a press on the bare track at a quarter of its length sets the value
  // to 0.25.
  w.Tap(w.PixelsOf("HandleArea", {0.25f, 0.5f}));
  EXPECT_NEAR(slider->Value(), 0.25f, 0.01f);
  // The drag would move the value to 0.9, so a value still near 0.25 shows that the flag was
  // respected.
  slider->interactable = false;
  w.Drag(w.PixelsOf("Handle"), w.PixelsOf("HandleArea", {0.9f, 0.5f}));
  EXPECT_NEAR(slider->Value(), 0.25f, 0.01f);
}

// The "check" element is the toggle's graphic, and its active flag follows the state. The toggle
// starts on, so two taps are heard as false and then true; each listener gets the new state, not
// the old one.
TEST(Toggle, EachClickFlipsItAndShowsTheCheck) {
  UiWorld w;
  w.Build(
      R"({"name":"music","size":[200,120],"components":[{"type":"Image"},{"type":"Toggle","isOn":true,"graphic":"check"}],
    "children":[{"name":"check","size":[80,80],"components":[{"type":"Image"}]}]})");
  auto* toggle = w.Get<engine::ui::Toggle>("music");
  engine::Object* check = engine::ui::FindElement(*w.canvasObj, "check");
  std::vector<bool> heard;
  toggle->onValueChanged.push_back([&](bool on) { heard.push_back(on); });
  EXPECT_TRUE(toggle->IsOn());
  EXPECT_TRUE(check->ActiveSelf());
  w.Tap("music");
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(check->ActiveSelf());
  w.Tap("music");
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// The view is 1000 high and the content 3000, which leaves 2000 to scroll. The content hangs from
// the top edge by anchor and pivot, so a larger anchoredPosition.y moves it up and shows lower
// rows. Inertia is off so that the content stops with the finger and the tests can expect exact
// positions.
constexpr const char* kList = R"({"name":"list","size":[1000,1000],
  "components":[{"type":"Image"},{"type":"RectMask"},{"type":"ScrollRect","content":"content","inertia":false}],
  "children":[{"name":"content","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,3000],
    "children":[{"name":"row0","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,300],
                 "components":[{"type":"Image"},{"type":"Button"}]},
                {"name":"rowFar","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,300],"pos":[0,-1100],
                 "components":[{"type":"Image"},{"type":"Button"}]}]}]})";

TEST(ScrollView, DraggingMovesTheContentAndTheButtonUnderTheFingerDoesNotClick) {
  UiWorld w;
  w.Build(kList);
  auto* scroll = w.Get<engine::ui::ScrollRect>("list");
  int rowClicks = 0;
  w.Get<engine::ui::Button>("row0")->onClick.AddListener([&] { ++rowClicks; });
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
  // Touches are in screen pixels and the layout in canvas units; multiplying by the scale factor
  // turns 500 units into the matching pixels.
  const float scale = w.canvas->ScaleFactor();
  Vec2 from = w.PixelsOf("row0");
  w.Drag(from, from + Vec2{0, 500 * scale});
  // The press began on row0, but once the touch became a drag it belonged to the list, so
  // releasing it must not count as a click.
  EXPECT_EQ(rowClicks, 0);
  EXPECT_NEAR(w.Get<engine::ui::RectTransform>("content")->anchoredPosition.y, 500, 1);
  // The normalised position is 1 at the top and 0 at the bottom: 500 of 2000 scrolled gives 1 −
  // 0.25 = 0.75.
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1 - 500.f / 2000, 1e-3);
  // The content stops at its ends.
  w.Drag(w.PixelsOf("list"), w.PixelsOf("list") + Vec2{0, 5000 * scale});
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(w.Get<engine::ui::RectTransform>("content")->anchoredPosition.y, 0);
}

// The mask has to limit touches as well as drawing; otherwise rows scrolled out of sight could be
// clicked beyond the list's edge.
TEST(ScrollView, RowsOutsideTheViewportTakeNoTouches) {
  UiWorld w;
  w.Build(kList);
  int farClicks = 0;
  w.Get<engine::ui::Button>("rowFar")->onClick.AddListener([&] { ++farClicks; });
  // rowFar lies below the visible part of the list, clipped away.
  w.Tap("rowFar");
  EXPECT_EQ(farClicks, 0);
  // 0.7 scrolls down by 0.3 × 2000 = 600. rowFar covers 1100 to 1400 below the top of the content,
  // so it moves from outside the 1000 high view to between 500 and 800 inside it.
  w.Get<engine::ui::ScrollRect>("list")->SetVerticalNormalizedPosition(0.7f);
  w.Tap("rowFar");
  EXPECT_EQ(farClicks, 1);
}

TEST(ContentSizeFitter, WidthFollowsTheText) {
  UiWorld w;
  w.Build(R"({"name":"notice","anchor":[0,0.5],"pivot":[0,0.5],"size":[10,60],
    "components":[{"type":"Text","text":"","fontSize":40,"wrap":false},{"type":"ContentSizeFitter"}]})");
  auto* text = w.Get<engine::ui::Text>("notice");
  auto* fitter = w.Get<engine::ui::ContentSizeFitter>("notice");
  auto* rt = w.Get<engine::ui::RectTransform>("notice");
  text->text = " <color=#ffde00>小明</color> 成功提现<color=#ffde00>1.5</color>元!";
  // Called directly, so the new width can be read at once without running a frame.
  fitter->SetLayoutHorizontal();
  const float first = rt->Size().x;
  EXPECT_FLOAT_EQ(first, text->PreferredWidth());
  EXPECT_GT(first, 7 * 40.f);  // seven Chinese characters at least
  text->text += "再来一次";
  w.app.Step(1.f / 60);  // the fitter also runs every frame
  // Four more characters at font size 40 add exactly 160, as each Chinese character is as wide as
  // the font size. The height stays at its 60, since only the width is fitted.
  EXPECT_FLOAT_EQ(rt->Size().x, first + 4 * 40.f);
  EXPECT_FLOAT_EQ(rt->Size().y, 60);
}

// Follows one edit from start to end: typing is dropped until a tap gives the field focus, then
// filtered and cut to the limit, and Enter closes the edit.
TEST(InputField, TypingEditingAndEndingAnEdit) {
  UiWorld w;
  w.Build(R"({"name":"idCard","size":[800,120],
    "components":[{"type":"Image"},{"type":"InputField","textComponent":"Text","placeholder":"Placeholder","limit":5,"contentType":"integer"}],
    "children":[{"name":"Text","stretch":true,"components":[{"type":"Text"}]},
                {"name":"Placeholder","stretch":true,"components":[{"type":"Text","text":"请输入"}]}]})");
  auto* field = w.Get<engine::ui::InputField>("idCard");
  engine::Object* placeholder = engine::ui::FindElement(*w.canvasObj, "Placeholder");
  std::vector<std::string> ended;
  field->onEndEdit.push_back([&](const std::string& s) { ended.push_back(s); });
  auto& in = w.app.GetInput();
  in.TextEntered("12");
  w.app.Step(1.f / 60);
  EXPECT_EQ(field->GetText(), "") << "typing before a tap goes nowhere";
  w.Tap("idCard");
  EXPECT_TRUE(field->IsFocused());
  in.TextEntered("12a3");
  in.TextEntered("4567");
  w.app.Step(1.f / 60);
  // "12a3" loses its letter and gives 123. From "4567" only 4 and 5 still fit under the limit of
  // 5.
  EXPECT_EQ(field->GetText(), "12345");  // letters refused, cut at the limit
  EXPECT_FALSE(placeholder->ActiveSelf());
  // Both keys wait in the same frame and are handled in order, so the edit ends with the 5 already
  // removed.
  in.KeyBackspace();
  in.KeyEnter();
  w.app.Step(1.f / 60);
  EXPECT_EQ(field->GetText(), "1234");
  EXPECT_FALSE(field->IsFocused());
  // The listener hears the final text once, at the end of the edit, and not after each character.
  EXPECT_EQ(ended, (std::vector<std::string>{"1234"}));
  EXPECT_EQ(w.Get<engine::ui::Text>("Text")->text, "1234");
}

TEST(InputField, BackspaceRemovesAWholeChineseCharacterAndATapElsewhereEndsTheEdit) {
  UiWorld w;
  w.Build(R"({"name":"name","size":[800,120],"pos":[0,400],
    "components":[{"type":"Image"},{"type":"InputField","textComponent":"Text"}],
    "children":[{"name":"Text","stretch":true,"components":[{"type":"Text"}]}]})");
  auto* field = w.Get<engine::ui::InputField>("name");
  w.Tap("name");
  w.app.GetInput().TextEntered("张三");
  // A Chinese character takes three bytes in UTF-8. Removing a single byte would leave broken
  // text, so the step back has to find the start of the character.
  w.app.GetInput().KeyBackspace();
  w.app.Step(1.f / 60);
  EXPECT_EQ(field->GetText(), "张");
  // A corner of the screen, far from the field, which sits 400 units off the canvas centre.
  w.Tap(Vec2{10, 10});
  EXPECT_FALSE(field->IsFocused());
}

// The guard runs on each call to Quit, and its answer decides that call alone: a refusal is not
// remembered, so the second call goes through once `allow` is true.
TEST(QuitGuard, TheAppAsksTheGuardBeforeQuitting) {
  UiWorld w;
  int asked = 0;
  bool allow = false;
  w.app.SetQuitGuard([&] {
    ++asked;
    return allow;
  });
  w.app.Quit();
  EXPECT_FALSE(w.app.QuitRequested());
  allow = true;
  w.app.Quit();
  EXPECT_TRUE(w.app.QuitRequested());
  EXPECT_EQ(asked, 2);
}

}  // namespace

namespace {

// Joins the desktop mapper to the text events that input fields read. HandleEvent returns whether
// it used the event, which lets the caller treat the others itself.
TEST(InputField, DesktopKeyboardEventsBecomeTextEvents) {
  engine::sdl::SdlInput mapper;
  engine::Input input;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL keeps the text in a fixed array inside the event, so the copy is bounded by that array's
  // size. The two characters need six bytes and the closing zero.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "你好");
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.keysym.sym = SDLK_BACKSPACE;
  // A copy of `back` already has the key-down type, so only the key has to change.
  SDL_Event enter = back;
  enter.key.keysym.sym = SDLK_RETURN;
  SDL_Event escape = back;
  escape.key.keysym.sym = SDLK_ESCAPE;
  EXPECT_TRUE(mapper.HandleEvent(text, input));
  EXPECT_TRUE(mapper.HandleEvent(back, input));
  EXPECT_TRUE(mapper.HandleEvent(enter, input));
  EXPECT_FALSE(mapper.HandleEvent(escape, input)) << "Escape stays the window's quit request";
  input.BeginFrame();
  // Escape added nothing, and the other three keep the order in which they came.
  ASSERT_EQ(input.TextEvents().size(), 3u);
  EXPECT_EQ(input.TextEvents()[0].text, "你好");
  EXPECT_EQ(input.TextEvents()[1].kind, engine::TextEvent::Kind::Backspace);
  EXPECT_EQ(input.TextEvents()[2].kind, engine::TextEvent::Kind::Enter);
  // Text events last one frame, like an ended touch, so a field cannot read the same typing twice.
  input.BeginFrame();
  EXPECT_TRUE(input.TextEvents().empty());
}

}  // namespace
