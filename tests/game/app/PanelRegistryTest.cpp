// The open-panel list and the board's pause flag derived from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/App.h"
#include "game/app/UIMain.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"

namespace {

struct Op {
  bool add;
  std::string name;
};

struct RegistryCase {
  const char* what;
  std::vector<Op> ops;
  std::vector<std::string> open;
  bool takesSwipes;
};

class PanelRegistry : public ::testing::TestWithParam<RegistryCase> {};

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
  EXPECT_EQ(maze.isGamePause, GetParam().takesSwipes);
}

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
