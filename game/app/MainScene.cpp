#include "game/app/MainScene.h"

#include "engine/App.h"
#include "engine/Object.h"
#include "game/ads/SplashScene.h"
#include "game/analytics/lumo/LumoAnalyticsAPI.h"
#include "game/app/MusicManager.h"
#include "game/app/QuitGame.h"
#include "game/app/gameRoot.h"
#include "game/config/AtlasLoader.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/MazeScene.h"
#include "game/player/DB.h"
#include "game/util/TimerManager.h"

gameRoot& BuildMainScene(engine::App& app) {
  MazeGameManager& maze = CreateMazeScene(app);

  // The splash scene made the ad objects before; a main scene built on its own makes them.
  EnsureAdObjects(app);

  engine::Object* rootObj = app.CreateObject("gameRoot");
  gameRoot& root = rootObj->AddComponent<gameRoot>();
  root.drivesStartUp = true;
  root.mazeGame = &maze;
  root.musicManager = &rootObj->AddComponent<MusicManager>();
  rootObj->AddComponent<DB>();
  rootObj->AddComponent<com::vemora::toolbox::TimerManager>();
  // The interface asks for its sprite atlases by name; the loader answers from the cache.
  rootObj->AddComponent<AtlasLoader>();

  // The analytics client library, when the build places it in the scene (it reports to its
  // own collector projects; the game's events go through the SDK bridge either way).
  const nlohmann::json& settings = app.Settings();
  if (auto lumo = settings.find("lumoAnalytics");
      lumo != settings.end() && lumo->is_object() && lumo->value("inMainScene", false) == true)
    app.CreateObject("LumoAnalytics")->AddComponent<LumoAnalytics::LumoAnalyticsAPI>();

  QuitGame::Install(app);
  return root;
}
