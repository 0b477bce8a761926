/*
 * Keeps the named scene builders of each App in an extension of that App and runs them on request.
 * Both kinds of load look the name up through one helper, which logs a miss. The direct load runs
 * the builder before it returns, while the background one hands a copy to a routine and returns a
 * handle that the routine fills in.
 */
#include "engine/SceneManager.h"

#include <spdlog/spdlog.h>

#include <map>
#include <utility>

#include "engine/App.h"
#include "engine/Routine.h"

namespace engine {

namespace {

struct SceneList {
  std::map<std::string, SceneManager::Builder> scenes;
};

// A name registered with an empty function counts as missing, so callers can invoke the result
// without testing it.
const SceneManager::Builder* Find(App& app, const std::string& name) {
  auto& scenes = app.Extension<SceneList>().scenes;
  auto it = scenes.find(name);
  if (it == scenes.end() || !it->second) {
    spdlog::error("no scene named {}", name);
    return nullptr;
  }
  return &it->second;
}

// The builder and handle are taken by value so the coroutine still owns them after the wait.
Routine BuildNextFrame(App& app, SceneManager::Builder build,
                       std::shared_ptr<SceneManager::AsyncOperation> load) {
  co_await NextFrame();
  build(app);
  load->progress = 1;
  load->isDone = true;
}

}  // namespace

void SceneManager::AddScene(App& app, const std::string& name, Builder build) {
  app.Extension<SceneList>().scenes[name] = std::move(build);
}

bool SceneManager::HasScene(App& app, const std::string& name) {
  auto& scenes = app.Extension<SceneList>().scenes;
  auto it = scenes.find(name);
  return it != scenes.end() && it->second;
}

bool SceneManager::LoadScene(App& app, const std::string& name) {
  const Builder* build = Find(app, name);
  if (!build) return false;
  (*build)(app);
  return true;
}

std::shared_ptr<SceneManager::AsyncOperation> SceneManager::LoadSceneAsync(
    App& app, const std::string& name) {
  const Builder* build = Find(app, name);
  if (!build) return nullptr;
  auto load = std::make_shared<AsyncOperation>();
  load->sceneName = name;
  // The load belongs to no object: whatever asked for it may go before the scene is in.
  app.Routines().Start(nullptr, BuildNextFrame(app, *build, load), app.FrameCount(),
                       app.TimeExact());
  return load;
}

}  // namespace engine
