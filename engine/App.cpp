#include "engine/App.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "engine/Camera.h"
#include "engine/Files.h"

namespace engine {

namespace {
App* gCurrent = nullptr;

std::string FindPackagedDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Next to the binary (an installed game), else the source tree the build came from.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "data", exe.parent_path().parent_path() / "data"}) {
      if (fs::exists(p / "settings.json", ec)) return p.string();
    }
  }
#ifdef RP_SOURCE_DATA_DIR
  return RP_SOURCE_DATA_DIR;
#else
  return "data";
#endif
}
}  // namespace

App* App::Current() {
  return gCurrent;
}

App::App(AppOptions options)
    : random_(options.seed),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight),
      persistentDir_(std::move(options.persistentDir)),
      packagedDir_(options.packagedDir.empty() ? FindPackagedDir()
                                               : std::move(options.packagedDir)) {
  gCurrent = this;
  root_ = std::make_unique<Object>(*this, "<root>", nullptr);
  if (persistentDir_.empty())
    persistentDir_ = (std::filesystem::temp_directory_path() / "rollpaint").string();
  std::error_code ec;
  std::filesystem::create_directories(persistentDir_, ec);
  // What a killed earlier run left half-saved is never read; its temporaries go now.
  files::RemoveStaleTemporaries(persistentDir_);
  prefs_ = std::make_unique<PlayerPrefs>(persistentDir_ + "/prefs.json");

  std::string settingsFile =
      options.settingsFile.empty() ? packagedDir_ + "/settings.json" : options.settingsFile;
  if (auto text = files::ReadAll(settingsFile)) {
    settings_ = nlohmann::json::parse(*text, nullptr, false);
    if (!settings_.is_object()) {
      spdlog::error("settings file {} is not a JSON object", settingsFile);
      settings_ = nlohmann::json::object();
    }
  } else {
    spdlog::error("settings file {} cannot be read", settingsFile);
  }
}

App::~App() {
  // Routines and tweens first: their frames and callbacks may point into components.
  routines_.Clear();
  tweens_.Clear();
  root_->CallOnDestroy();
  routines_.Clear();
  tweens_.Clear();
  root_.reset();
  // What the libraries above the core kept for this run goes after the scene, newest first.
  while (!extensions_.empty()) extensions_.pop_back();
  prefs_->Save();
  for (auto& [slot, clear] : staticSlots_) clear();
  if (gCurrent == this) gCurrent = nullptr;
}

void App::ClearOnTeardown(void* key, std::function<void()> clear) {
  for (auto& [registered, fn] : staticSlots_)
    if (registered == key) return;
  staticSlots_.emplace_back(key, std::move(clear));
}

void App::Quit() {
  if (quitGuard_) {
    // The guard may itself request the quit again (after it allowed it); keep it for that call.
    auto guard = quitGuard_;
    if (!guard()) return;
  }
  quitRequested_ = true;
}

int32_t App::TickCount() const {
  if (tickCount_) return tickCount_();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

std::string App::SettingString(const std::string& key, const std::string& fallback) const {
  auto it = settings_.find(key);
  if (it == settings_.end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

Object* App::CreateObject(std::string name, Object* parent) {
  return (parent ? parent : root_.get())->CreateChild(std::move(name));
}

namespace {
Object* FindActive(Object& obj, const std::string& name) {
  for (size_t i = 0; i < obj.ChildCount(); ++i) {
    Object* c = obj.Child(i);
    if (!c->ActiveSelf() || c->IsDestroyed()) continue;
    if (c->Name() == name) return c;
    if (Object* d = FindActive(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

Object* App::Find(const std::string& name) const {
  return FindActive(*root_, name);
}

bool App::InsideDestroyed(const Object& obj) {
  for (const Object* p = obj.parent_; p; p = p->parent_)
    if (p->destroyed_) return true;
  return false;
}

void App::Destroy(Object* obj) {
  if (!obj || obj == root_.get() || obj->destroyed_) return;
  obj->destroyed_ = true;
  // One inside an object destroyed already goes with it (and may be gone before a later batch).
  if (!InsideDestroyed(*obj)) doomed_.push_back(obj);
  // The object stays in the scene until the end of the frame, but its routines end now.
  std::function<void(Object&)> stop = [&](Object& o) {
    for (auto& c : o.components_) routines_.StopAll(c.get());
    for (auto& ch : o.children_) stop(*ch);
  };
  stop(*obj);
}

void App::SendMessage(const std::string& objectName, const std::string& method,
                      const std::string& text) {
  std::lock_guard lock(messagesMutex_);
  messages_.push_back({objectName, method, text});
}

void App::DeliverMessages() {
  std::vector<Message> batch;
  {
    std::lock_guard lock(messagesMutex_);
    batch.swap(messages_);
  }
  for (auto& m : batch) {
    Object* target = Find(m.object);
    if (!target) {
      spdlog::warn("message {}.{} has no receiver", m.object, m.method);
      continue;
    }
    bool handled = false;
    // Handlers may add components; walk by index.
    for (size_t i = 0; i < target->components_.size(); ++i)
      handled = target->components_[i]->ReceiveMessage(m.method, m.text) || handled;
    if (!handled) spdlog::warn("message {}.{} has no handler", m.object, m.method);
  }
}

void App::RunStarts(Object& obj) {
  if (!obj.active_ || obj.destroyed_ || obj.quiet_) return;
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->enabled && !c->HasStarted()) {
      c->MarkStarted();
      c->Start();
    }
  }
  for (size_t i = 0; i < obj.children_.size(); ++i) RunStarts(*obj.children_[i]);
}

void App::RunUpdates(Object& obj, bool fixed) {
  if (!obj.active_ || obj.destroyed_ || obj.quiet_) return;
  bool quiet = true;
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (!c->enabled || !c->HasStarted()) {
      quiet = false;
      continue;
    }
    if (fixed)
      c->FixedUpdate();
    else
      c->Update();
    if (!obj.active_ || obj.destroyed_) return;
    quiet = quiet && c->noUpdate_ && c->noFixedUpdate_;
  }
  // Children created during this loop are updated from the next frame (they start first).
  const size_t count = obj.children_.size();
  for (size_t i = 0; i < count && i < obj.children_.size(); ++i)
    RunUpdates(*obj.children_[i], fixed);
  if (fixed || !quiet || obj.quiet_) return;
  // Quiet from the next frame on when every child is; a hidden child is stirred when shown.
  for (const auto& child : obj.children_)
    if (child->active_ && !child->destroyed_ && !child->quiet_) return;
  obj.quiet_ = true;
}

void App::RemoveDestroyed() {
  // In the order they were destroyed; OnDestroy handlers may destroy more, removed after them.
  while (!doomed_.empty()) {
    std::vector<Object*> batch;
    batch.swap(doomed_);
    // An object below another one of the batch goes with it.
    std::erase_if(batch, [](const Object* o) { return InsideDestroyed(*o); });
    for (Object* o : batch) {
      o->CallOnDestroy();
      o->parent_->Detach(o);
    }
  }
}

void App::Step(float dt) {
  gCurrent = this;
  inFrame_ = true;
  ++frame_;
  deltaTime_ = dt;
  time_ += dt;

  DeliverMessages();
  http_->Poll();
  input_.BeginFrame();
  RunStarts(*root_);

  fixedAccumulator_ += dt;
  while (fixedAccumulator_ >= kFixedDeltaTime) {
    fixedAccumulator_ -= kFixedDeltaTime;
    RunUpdates(*root_, true);
  }
  RunUpdates(*root_, false);
  routines_.Tick(frame_, time_);
  tweens_.Step(dt);

  // Before the removals, so what a call holds is still there; calls made by these calls run in
  // this frame too.
  while (!atEndOfFrame_.empty()) {
    std::vector<std::function<void()>> calls;
    calls.swap(atEndOfFrame_);
    for (auto& call : calls) call();
  }
  inFrame_ = false;
  RemoveDestroyed();
  if (prefs_->PendingWrite()) prefs_->Save();
}

void App::AtEndOfFrame(std::function<void()> fn) {
  if (inFrame_)
    atEndOfFrame_.push_back(std::move(fn));
  else
    fn();
}

bool App::StepUntil(const std::function<bool()>& pred, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    Step(dt);
  }
  return pred();
}

void App::StepSeconds(float seconds, float dt) {
  int frames = static_cast<int>(seconds / dt + 0.5f);
  for (int i = 0; i < frames; ++i) Step(dt);
}

}  // namespace engine
