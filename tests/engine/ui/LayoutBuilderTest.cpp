/*
 * Builds interfaces from layout JSON and looks at the object trees that come out. The shipped
 * uimain.ui must yield the panels, buttons and texts that the game code looks up by name, so
 * renaming an element there breaks a test here. Short layouts written in place cover how an Image
 * gets its sprite, and a table of broken layouts checks that a failed build returns null, explains
 * itself and adds nothing to the parent.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiContext.h"

namespace {

// A missing file records a failure and parsing goes on with an empty object. Exceptions are turned
// off in parse, so malformed text gives a discarded value instead of throwing out of the test.
nlohmann::json ShippedLayout() {
  auto text = engine::files::ReadAll(std::string(RP_SOURCE_DATA_DIR) + "/ui/uimain.ui");
  EXPECT_TRUE(text);
  return nlohmann::json::parse(text.value_or("{}"), nullptr, false);
}

TEST(LayoutBuilder, BuildsTheShippedInterfaceWithTheNamesThePanelsBind) {
  testing_support::TempDir dir;
  engine::App app(engine::AppOptions{dir.Path(), "", "", 1, 1080, 1920});
  ui_test::UiWorld* unused = nullptr;
  (void)unused;
  std::string error;
  // With a null parent the layout's root stands on its own and must bring its own Canvas, which
  // the checks below also expect to be registered as the App's interface canvas.
  engine::Object* root = engine::ui::BuildLayout(app, ShippedLayout(), nullptr, &error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(root->Name(), "UIMain");
  EXPECT_TRUE(root->GetComponent<engine::ui::Canvas>());
  EXPECT_EQ(engine::ui::Ui(app).canvas, root->GetComponent<engine::ui::Canvas>());

  struct Want {
    const char* panel;
    std::vector<const char*> buttons, texts;
  };
  const Want wants[] = {
      {"tipsUI", {"comfirmBtn", "closeBtn"}, {"contentText"}},
      {"uiTextHint", {}, {"topTxt", "centerTxt"}},
      {"uiNetErr", {"btnRetry"}, {"txtRetry", "txtNetworkError", "txt2"}},
      {"uiLoading", {}, {"txt"}},
  };
  for (const auto& want : wants) {
    // The search for buttons and texts starts at the panel, not at the root, so an element of the
    // same name in another panel cannot satisfy the check.
    engine::Object* panel = root->FindChild(want.panel);
    ASSERT_TRUE(panel) << want.panel;
    for (const char* b : want.buttons)
      EXPECT_TRUE(engine::ui::FindElement<engine::ui::Button>(*panel, b)) << want.panel << "/" << b;
    for (const char* t : want.texts)
      EXPECT_TRUE(engine::ui::FindElement<engine::ui::Text>(*panel, t)) << want.panel << "/" << t;
  }
  EXPECT_TRUE(engine::ui::FindElement<engine::ui::Slider>(*root, "slider"));
  EXPECT_TRUE(engine::ui::FindElement<engine::ui::CanvasGroup>(*root, "uiTextHint"));
  EXPECT_TRUE(engine::ui::FindElement(*root, "topHint"));
  EXPECT_TRUE(engine::ui::FindElement(*root, "centerHint"));
  // Popups start hidden.
  EXPECT_FALSE(root->FindChild("tipsUI")->ActiveSelf());
  EXPECT_FALSE(root->FindChild("uiNetErr")->ActiveSelf());
  // FindPanelLayout searches the JSON, not the built tree, so it gets a freshly parsed layout and
  // needs no App.
  EXPECT_TRUE(engine::ui::FindPanelLayout(ShippedLayout(), "uiNetErr"));
  EXPECT_FALSE(engine::ui::FindPanelLayout(ShippedLayout(), "nope"));
}

TEST(LayoutBuilder, SpritesComeFromTheRegisteredAtlasesAndAMissingOneLeavesNoPicture) {
  ui_test::UiWorld w;
  ASSERT_TRUE(w.LoadShippedAtlases());
  w.Build(R"({"name":"p","children":[
    {"name":"card","components":[{"type":"Image","sprite":"panel"}]},
    {"name":"piece","components":[{"type":"Image","sprite":"Jigsaw1","nativeSize":true}]},
    {"name":"ghost","components":[{"type":"Image","sprite":"noSuchSprite"}]}]})");
  auto* card = w.Get<engine::ui::Image>("card");
  // The card's JSON names no imageType, so Sliced has to come from the sprite itself.
  ASSERT_TRUE(card->GetSprite());
  EXPECT_EQ(card->type, engine::ui::ImageType::Sliced);  // the sprite has borders
  auto* piece = w.Get<engine::ui::Image>("piece");
  // The piece has no size in its JSON. With nativeSize its width must equal the sprite's width in
  // pixels.
  EXPECT_EQ(w.Get<engine::ui::RectTransform>("piece")->Size().x,
            static_cast<float>(piece->GetSprite()->w));
  // An unknown sprite name is not a build error: the element exists and its Image holds a null
  // sprite.
  EXPECT_EQ(w.Get<engine::ui::Image>("ghost")->GetSprite(), nullptr);
}

// The text in mentions must occur in the error message, so that a layout's writer is led to the
// wrong field, or to the path of a nested element such as a/b/c.
struct BadLayout {
  const char* what;
  const char* json;
  const char* mentions;
};

TEST(LayoutBuilder, AMalformedLayoutFailsWithAMessageAndLeavesNothing) {
  const BadLayout cases[] = {
      {"element without a name", R"({"size":[1,1]})", "name"},
      {"unknown component", R"({"name":"a","components":[{"type":"Sparkle"}]})", "Sparkle"},
      {"bad colour", R"({"name":"a","components":[{"type":"Image","color":"red"}]})", "colour"},
      {"size of one number", R"({"name":"a","size":[3]})", "size"},
      {"text where a number goes",
       R"({"name":"a","components":[{"type":"Text","fontSize":"big"}]})", "fontSize"},
      {"slider handle missing",
       R"({"name":"a","components":[{"type":"Slider","handle":"Handle"}]})", "Handle"},
      {"children not a list", R"({"name":"a","children":{}})", "children"},
      {"panels not a list", R"({"panels":3})", "panels"},
      {"bad element deep inside",
       R"({"name":"a","children":[{"name":"b","children":[{"name":"c","pivot":"x"}]}]})", "a/b/c"},
  };
  for (const auto& c : cases) {
    ui_test::UiWorld w;
    std::string error;
    const size_t before = w.canvasObj->ChildCount();
    EXPECT_EQ(engine::ui::BuildLayout(w.app, nlohmann::json::parse(c.json), w.canvasObj, &error),
              nullptr)
        << c.what;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    // A frame runs before the children are counted again, so a removal that is put off until the
    // frame's end also passes, while a half-built element that stays in the tree does not.
    w.app.Step(1.f / 60);
    EXPECT_EQ(w.canvasObj->ChildCount(), before) << c.what;
  }
}

}  // namespace
