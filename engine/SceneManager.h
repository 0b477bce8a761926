// Named scenes and their loading. A scene is a builder that creates its objects in the App's
// scene; loading one in the background adds its objects to those already there (additively) at
// the start of a later frame, and the load's handle tells when they are in.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class App;

class SceneManager {
 public:
  using Builder = std::function<void(App&)>;

  // One background load: done once the scene's objects exist (progress 1).
  struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    float progress = 0;
  };

  // Makes a scene known under a name; a later one of the same name replaces it.
  static void AddScene(App& app, const std::string& name, Builder build);
  static bool HasScene(App& app, const std::string& name);
  // Builds the scene now; false (and an error line) for an unknown name.
  static bool LoadScene(App& app, const std::string& name);
  // Starts loading the scene in the background, added to the open scenes. Null (and an error
  // line) for an unknown name.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(App& app, const std::string& name);
};

}  // namespace engine
