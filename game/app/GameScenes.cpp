/*
 * Registers a builder for each scene name, then opens the splash scene by calling its builder
 * directly.
 */
#include "game/app/GameScenes.h"

#include "engine/SceneManager.h"
#include "game/ads/SplashScene.h"
#include "game/app/MainScene.h"

void AddGameScenes(engine::App& app) {
  engine::SceneManager::AddScene(app, kSplashSceneName,
                                 [](engine::App& a) { BuildSplashScene(a, kMainSceneName); });
  engine::SceneManager::AddScene(app, kMainSceneName, [](engine::App& a) { BuildMainScene(a); });
}

SplashADSample& LaunchGame(engine::App& app) {
  // Registration comes first because the splash scene is handed the main scene's name to load.
  AddGameScenes(app);
  return BuildSplashScene(app, kMainSceneName);
}
