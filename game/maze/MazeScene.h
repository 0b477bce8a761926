// The maze's scene content: the camera, the board manager with its two board roots, the
// palette, the materials and the three templates (wall block, floor tile, ball).
#pragma once

namespace engine {
class App;
}
class MazeGameManager;

// Creates the maze objects of the main scene and returns the board manager.
MazeGameManager& CreateMazeScene(engine::App& app);
