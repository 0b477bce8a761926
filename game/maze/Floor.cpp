#include "game/maze/Floor.h"

#include <algorithm>

#include "engine/Object.h"
#include "game/maze/GameUI.h"
#include "game/maze/MazeGameManager.h"
#include "game/maze/WinBurst.h"

void Floor::OnTriggerEnter(engine::Object& other) {
  if (other.Name() != "runBall") return;
  if (mesh) mesh->material = highLightMat;
  MazeGameManager* maze = MazeGameManager::inst;
  if (!maze) return;
  auto it = std::find(maze->floors.begin(), maze->floors.end(), &GetObject());
  if (it == maze->floors.end()) return;  // painted before
  maze->floors.erase(it);
  if (!maze->floors.empty()) return;
  maze->isFinishGame = true;
  maze->CloseCurrentBallTrail();
  // The moment of success plays over whatever opens next; it waits for nothing.
  WinBurst::Play();
  if (GameUI::Instance) GameUI::Instance->ShowLevelComplete();
}
