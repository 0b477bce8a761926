// The app's scenes by name: the splash scene comes first and loads the main scene in the
// background, as the app starts on the phone.
#pragma once

namespace engine {
class App;
}
class SplashADSample;

inline constexpr const char* kSplashSceneName = "SplashScene";
inline constexpr const char* kMainSceneName = "MainScene";

// Makes both scenes known to the App.
void AddGameScenes(engine::App& app);
// A cold start: the scenes are made known and the splash scene opens.
SplashADSample& LaunchGame(engine::App& app);
