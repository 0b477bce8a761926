// The splash scene, the app's first: the ad bridge and the ad controller (both kept for the
// whole run), and the splash object with the splash screen (the game's mark and name) under it.
#pragma once

#include <string>

namespace engine {
class App;
}
class SplashADSample;

// Builds the splash scene under the App's root; its splash loads nextScene in the background.
SplashADSample& BuildSplashScene(engine::App& app, const std::string& nextScene);
// Makes the ad bridge and the ad controller unless the run has them already.
void EnsureAdObjects(engine::App& app);
