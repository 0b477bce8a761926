// The world of one run: the scene, the clock, routines, tweens, input, stored settings, the
// data folders, the random source and messages to named objects. Tearing an App down clears
// every static instance the game registered, so each test starts from a fresh world.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Audio.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RoutineScheduler.h"
#include "engine/Tween.h"

namespace engine {

class Camera;

struct AppOptions {
  std::string persistentDir;  // the app's persistent data folder (created when missing)
  std::string
      packagedDir;  // packaged resources; empty = found next to the binary or in the source tree
  std::string settingsFile;  // the build settings; empty = settings.json of the packaged folder
  uint64_t seed = 0x5eed;
  int screenWidth = 1080;
  int screenHeight = 1920;
};

class App {
 public:
  using WallClock = std::chrono::system_clock::time_point;

  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The App of this run (there is one at a time), or null.
  static App* Current();

  // Scene.
  Object& Root() { return *root_; }
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // The first active object with that name, depth first, or null.
  Object* Find(const std::string& name) const;
  // Marks an object (and its children) for removal at the end of this frame.
  void Destroy(Object* obj);

  // One frame: messages, input, fixed steps, Start/Update, routines, tweens, the calls asked for
  // the frame's end, removals.
  void Step(float dt);
  // Runs fn once at the end of this frame (at once outside a frame): for work that a frame may
  // ask for many times and needs once, such as sending a changed record.
  void AtEndOfFrame(std::function<void()> fn);
  // Steps frames of dt until pred holds or maxFrames have run; returns whether pred held.
  bool StepUntil(const std::function<bool()>& pred, int maxFrames, float dt = 1.f / 60);
  void StepSeconds(float seconds, float dt = 1.f / 60);

  // Clock: game time (seconds since start), the frame's delta and count.
  float Time() const { return static_cast<float>(time_); }
  double TimeExact() const { return time_; }
  float DeltaTime() const { return deltaTime_; }
  uint64_t FrameCount() const { return frame_; }
  static constexpr float kFixedDeltaTime = 0.02f;

  // The device's wall clock (local date-times) and its millisecond tick count; tests may pin both.
  WallClock Now() const { return wallClock_ ? wallClock_() : std::chrono::system_clock::now(); }
  void SetWallClock(std::function<WallClock()> clock) { wallClock_ = std::move(clock); }
  int32_t TickCount() const;
  void SetTickCount(std::function<int32_t()> ticks) { tickCount_ = std::move(ticks); }

  Input& GetInput() { return input_; }
  TweenManager& Tweens() { return tweens_; }
  RoutineScheduler& Routines() { return routines_; }
  PlayerPrefs& Prefs() { return *prefs_; }
  Random& Rand() { return random_; }
  AudioOutput& Audio() { return *audio_; }
  HttpClient& Http() { return *http_; }
  // Replaces the sound output (the desktop's real one); null restores the recording one.
  void SetAudioOutput(std::unique_ptr<AudioOutput> out) {
    audio_ = out ? std::move(out) : std::make_unique<AudioOutput>();
  }

  // Screen size in pixels.
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  void SetScreenSize(int w, int h) {
    screenWidth_ = w;
    screenHeight_ = h;
  }

  Camera* MainCamera() const { return mainCamera_; }
  void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

  // The build settings (data/settings.json): package id, version, addresses, keys.
  const nlohmann::json& Settings() const { return settings_; }
  // Overrides one top-level setting for this run (options, environment, tests).
  void OverrideSetting(const std::string& key, nlohmann::json value) {
    settings_[key] = std::move(value);
  }
  std::string SettingString(const std::string& key, const std::string& fallback = "") const;

  const std::string& PersistentDataPath() const { return persistentDir_; }
  const std::string& PackagedDataPath() const { return packagedDir_; }

  // Queues a call of `method` on the components of the object named objectName that registered
  // it; delivered at the start of the next frame on the main thread. Safe from any thread.
  void SendMessage(const std::string& objectName, const std::string& method,
                   const std::string& text);

  // Quitting: a request the desktop loop reads. Every request (the window's close, the app's
  // own) asks the quit guard first, when one is set; the guard may refuse it.
  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  void SetQuitGuard(std::function<bool()> guard) { quitGuard_ = std::move(guard); }

  // The state of this run that a library above the core keeps (the interface's, say): made on
  // first use, kept until the App goes, after the scene.
  template <class T>
  T& Extension() {
    for (auto& [type, state] : extensions_)
      if (type == typeid(T)) return *static_cast<T*>(state.get());
    auto state = std::make_shared<T>();
    extensions_.emplace_back(typeid(T), state);
    return *state;
  }

  // A static instance pointer that this App clears when it is torn down.
  template <class T>
  void ClearOnTeardown(T*& slot) {
    ClearOnTeardown(&slot, [&slot] { slot = nullptr; });
  }
  // The same for any static state: clear runs once at teardown, however often key is given.
  void ClearOnTeardown(void* key, std::function<void()> clear);

 private:
  void DeliverMessages();
  void RunStarts(Object& obj);
  void RunUpdates(Object& obj, bool fixed);
  void RemoveDestroyed();
  // Whether an object's parent, or one above it, is destroyed.
  static bool InsideDestroyed(const Object& obj);
  void TearDownObject(Object& obj);

  std::unique_ptr<Object> root_;
  double time_ = 0;
  float deltaTime_ = 0;
  double fixedAccumulator_ = 0;
  uint64_t frame_ = 0;
  std::vector<Object*> doomed_;  // destroyed this frame, removed at its end
  bool inFrame_ = false;
  std::vector<std::function<void()>> atEndOfFrame_;
  std::function<WallClock()> wallClock_;
  std::function<int32_t()> tickCount_;
  Input input_;
  TweenManager tweens_;
  RoutineScheduler routines_;
  std::unique_ptr<PlayerPrefs> prefs_;
  Random random_;
  std::unique_ptr<AudioOutput> audio_ = std::make_unique<AudioOutput>();
  std::unique_ptr<HttpClient> http_ = std::make_unique<HttpClient>();
  int screenWidth_, screenHeight_;
  Camera* mainCamera_ = nullptr;
  std::string persistentDir_, packagedDir_;
  nlohmann::json settings_ = nlohmann::json::object();
  bool quitRequested_ = false;
  std::function<bool()> quitGuard_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> extensions_;

  struct Message {
    std::string object, method, text;
  };
  std::mutex messagesMutex_;
  std::vector<Message> messages_;
  std::vector<std::pair<void*, std::function<void()>>> staticSlots_;
};

}  // namespace engine
