// The main scene's content: the camera and the maze board, the application root with its
// scene components (and the ad objects the Android side talks to by name, when the splash
// scene did not make them). The root then drives the start from its first frame on.
#pragma once

namespace engine {
class App;
}
class gameRoot;

// Builds the main scene under the App's root and installs the quit guard.
gameRoot& BuildMainScene(engine::App& app);
