// The Java side of one run: the registered stand-in classes and the record of every call made
// into them, so tests can assert the exact contract the game speaks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/java/JavaObject.h"
#include "bridge/java/JavaValue.h"
#include "engine/Component.h"

namespace bridge::java {

struct JavaCall {
  std::string className;
  std::string method;
  bool isStatic = false;
  JavaArgs args;
};

// A stand-in for one Java class: its static methods, static fields and constructors.
class JavaClassStandin {
 public:
  virtual ~JavaClassStandin() = default;
  virtual JavaValue InvokeStatic(const std::string& method, const JavaArgs& args);
  virtual JavaValue GetStatic(const std::string& field);
  // A new object made with these constructor arguments; null: the constructor threw.
  virtual JavaObjectPtr Construct(const JavaArgs& args);
};

class JavaEnv : public engine::Component {
 public:
  // The Java side of the current App, created (with every stand-in registered) on first use.
  static JavaEnv& Get();
  static JavaEnv* instance;

  void Awake() override;

  void RegisterClass(const std::string& name, std::shared_ptr<JavaClassStandin> standin);
  JavaClassStandin* FindClass(const std::string& name) const;
  template <class T>
  T* Standin(const std::string& name) const {
    return dynamic_cast<T*>(FindClass(name));
  }

  // Every call is kept for the tests to read; a long run (the desktop game) switches that off.
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }
  void Record(JavaCall call);
  const std::vector<JavaCall>& Calls() const { return calls_; }
  // The recorded calls of one method, in order.
  std::vector<JavaCall> CallsOf(const std::string& method) const;
  void ClearCalls() { calls_.clear(); }

  // A Java object the game obtains once in a run and keeps (the activity, a library's
  // instance): obtained the first time it is asked for, the same object after.
  JavaObjectPtr Keep(const std::string& what, const std::function<JavaObjectPtr()>& obtain);

 private:
  std::map<std::string, JavaObjectPtr> kept_;
  std::map<std::string, std::shared_ptr<JavaClassStandin>> classes_;
  std::vector<JavaCall> calls_;
  bool recording_ = true;
};

// Registers the stand-ins of every Java class the game calls (defined in bridge/standin).
void RegisterStandins(JavaEnv& env);

}  // namespace bridge::java
