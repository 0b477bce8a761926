#include "bridge/java/JavaEnv.h"

#include "engine/App.h"
#include "engine/Object.h"

namespace bridge::java {

JavaEnv* JavaEnv::instance = nullptr;

JavaValue JavaClassStandin::InvokeStatic(const std::string&, const JavaArgs&) {
  return {};
}
JavaValue JavaClassStandin::GetStatic(const std::string&) {
  return {};
}
JavaObjectPtr JavaClassStandin::Construct(const JavaArgs&) {
  return nullptr;
}

JavaEnv& JavaEnv::Get() {
  if (!instance) {
    engine::App* app = engine::App::Current();
    // The dereference below relies on Awake having run inside AddComponent, since that is where
    // instance gets set.
    app->CreateObject("AndroidJavaBridge")->AddComponent<JavaEnv>();
  }
  return *instance;
}

void JavaEnv::Awake() {
  if (!RegisterInstance(instance, InstanceRule::KeepFirst)) return;
  RegisterStandins(*this);
}

void JavaEnv::RegisterClass(const std::string& name, std::shared_ptr<JavaClassStandin> standin) {
  classes_[name] = std::move(standin);
}

JavaClassStandin* JavaEnv::FindClass(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

JavaObjectPtr JavaEnv::Keep(const std::string& what, const std::function<JavaObjectPtr()>& obtain) {
  if (auto it = kept_.find(what); it != kept_.end()) return it->second;
  JavaObjectPtr object = obtain();
  // A null result is not stored, so the next request runs obtain again.
  if (object) kept_.emplace(what, object);
  return object;
}

void JavaEnv::Record(JavaCall call) {
  if (recording_) calls_.push_back(std::move(call));
}

std::vector<JavaCall> JavaEnv::CallsOf(const std::string& method) const {
  std::vector<JavaCall> out;
  for (auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

JavaValue JavaObject::Call(const std::string& method, JavaArgs args) {
  JavaEnv& env = JavaEnv::Get();
  // The arguments are copied into the record because Invoke still needs them.
  env.Record({className_, method, false, args});
  return Invoke(method, args);
}

JavaValue JavaObject::Invoke(const std::string&, const JavaArgs&) {
  return {};
}

JavaValue JavaClass::CallStatic(const std::string& method, JavaArgs args) const {
  JavaEnv& env = JavaEnv::Get();
  env.Record({name_, method, true, args});
  if (JavaClassStandin* c = env.FindClass(name_)) return c->InvokeStatic(method, args);
  return {};
}

JavaObjectPtr JavaClass::New(JavaArgs args) const {
  JavaEnv& env = JavaEnv::Get();
  env.Record({name_, "<init>", true, args});
  if (JavaClassStandin* c = env.FindClass(name_)) return c->Construct(args);
  return nullptr;
}

JavaValue JavaClass::GetStatic(const std::string& field) const {
  // Field reads are not recorded, unlike calls and constructions.
  JavaEnv& env = JavaEnv::Get();
  if (JavaClassStandin* c = env.FindClass(name_)) return c->GetStatic(field);
  return {};
}

}  // namespace bridge::java
