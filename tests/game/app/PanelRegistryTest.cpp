// The open-panel list and the board's pause flag derived from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/App.h"
#include "game/app/UIMain.h"
#include "game/app/UIPanelBase.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"

namespace {

// One step of a case: add registers the named panel, otherwise the name is removed.
struct Op {
  bool add;
  std::string name;
};

// A list of steps with the state expected after the last one; the states in between are not
// checked.
struct RegistryCase {
  const char* what;
  std::vector<Op> ops;
  // The names expected to remain, compared in the order they were registered.
  std::vector<std::string> open;
  bool takesSwipes;
};

class PanelRegistry : public ::testing::TestWithParam<RegistryCase> {};

// Replays the steps on a fresh maze scene and UIMain. The cases together describe one rule: the
// board takes swipes when gameUI is the only open panel. With gameUI and tipsUI open it does not,
// and with levelSelectUI alone it does not either.
TEST_P(PanelRegistry, ListAndSwipes) {
  engine::App app{engine::AppOptions{}};
  MazeGameManager& maze = CreateMazeScene(app);
  UIMain& ui = app.CreateObject("UIMain")->AddComponent<UIMain>();
  for (const Op& op : GetParam().ops) {
    if (op.add)
      ui.AddCurrentPanel(op.name);
    else
      ui.RemovePanel(op.name);
  }
  EXPECT_EQ(ui.curPanel, GetParam().open);
  // The flag reads the other way round from its name: isGamePause is true while the board takes
  // swipes.
  EXPECT_EQ(maze.isGamePause, GetParam().takesSwipes);
}

// Tests are named by index because the descriptions contain spaces, which GoogleTest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelRegistry,
    ::testing::Values(
        RegistryCase{"game screen alone", {{true, "gameUI"}}, {"gameUI"}, true},
        RegistryCase{
            "a popup over it", {{true, "gameUI"}, {true, "tipsUI"}}, {"gameUI", "tipsUI"}, false},
        RegistryCase{"a duplicate add leaves one entry, one removal clears it",
                     {{true, "gameUI"}, {true, "tipsUI"}, {true, "tipsUI"}, {false, "tipsUI"}},
                     {"gameUI"},
                     true},
        RegistryCase{"closing one of two popups keeps swipes off",
                     {{true, "gameUI"}, {true, "tipsUI"}, {true, "packetUI"}, {false, "tipsUI"}},
                     {"gameUI", "packetUI"},
                     false},
        RegistryCase{"removing an unknown name recomputes",
                     {{true, "gameUI"}, {false, "settingUI"}},
                     {"gameUI"},
                     true},
        RegistryCase{"names are case-sensitive",
                     {{true, "gameUI"}, {true, "tipsUI"}, {false, "TipsUI"}},
                     {"gameUI", "tipsUI"},
                     false},
        RegistryCase{"without the game screen swipes stay off",
                     {{true, "tipsUI"}, {false, "tipsUI"}, {true, "levelSelectUI"}},
                     {"levelSelectUI"},
                     false},
        RegistryCase{"the game screen registered after another panel",
                     {{true, "levelSelectUI"}, {true, "gameUI"}, {false, "levelSelectUI"}},
                     {"gameUI"},
                     true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace

namespace {

// A panel of the registry's base: open shows and registers, as every panel's open does.
class SomePanel : public UIPanelBase {
 public:
  // The name given to the base is the one that shows up in curPanel.
  SomePanel() : UIPanelBase("purseUI") {}
  void Open() {
    // The object must be active before it registers, because a panel that is not shown is refused.
    GetObject().SetActive(true);
    RegisterPanel();
  }
};

// However a panel goes out of sight, it leaves the open panels, and the board takes swipes
// again; a panel that is not shown is never registered.
TEST(PanelBase, AHiddenPanelIsNeverLeftRegistered) {
  struct Case {
    const char* what;
    std::function<void(engine::Object& panel, engine::Object& parent, engine::App& app)> hide;
  } cases[] = {
      {"its own object hidden", [](auto& panel, auto&, auto&) { panel.SetActive(false); }},
      {"a parent hidden", [](auto&, auto& parent, auto&) { parent.SetActive(false); }},
      {"destroyed",
       [](auto& panel, auto&, auto& app) {
         // Destruction is checked after one more frame, not straight after the call.
         app.Destroy(&panel);
         app.Step(1.f / 60);
       }},
  };
  // Every way of hiding gets its own App, since the previous one leaves the panel hidden or
  // destroyed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::App app{engine::AppOptions{}};
    MazeGameManager& maze = CreateMazeScene(app);
    UIMain& ui = app.CreateObject("UIMain")->AddComponent<UIMain>();
    ui.AddCurrentPanel("gameUI");
    // The panel sits two levels below UIMain, so the parent can be hidden while the panel's own
    // active flag stays set.
    engine::Object* parent = app.CreateObject("screen", &ui.GetObject());
    engine::Object* obj = app.CreateObject("purseUI", parent);
    SomePanel& panel = obj->AddComponent<SomePanel>();
    panel.Open();
    // Confirms that the panel really was registered and swipes were off; without this the checks
    // after hiding could pass with nothing having happened.
    ASSERT_EQ(ui.curPanel, (std::vector<std::string>{"gameUI", "purseUI"}));
    EXPECT_FALSE(maze.isGamePause);
    c.hide(*obj, *parent, app);
    // Only the hidden panel's entry goes. The gameUI entry stays, and as it is alone again the
    // flag returns to true.
    EXPECT_EQ(ui.curPanel, std::vector<std::string>{"gameUI"});
    EXPECT_TRUE(maze.isGamePause);
  }
}

// RegisterPanel is called directly on an object hidden beforehand, so the refusal has to come from
// the registration itself and not from a later hide.
TEST(PanelBase, APanelThatIsNotShownDoesNotRegister) {
  engine::App app{engine::AppOptions{}};
  UIMain& ui = app.CreateObject("UIMain")->AddComponent<UIMain>();
  engine::Object* obj = app.CreateObject("purseUI", &ui.GetObject());
  obj->SetActive(false);
  obj->AddComponent<SomePanel>().RegisterPanel();
  EXPECT_TRUE(ui.curPanel.empty());
}

}  // namespace
