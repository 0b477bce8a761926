// Java-style objects and classes reached by name, as the game calls the Android libraries.
// Calls are dispatched to the registered stand-in of the class and recorded in order.
#pragma once

#include <memory>
#include <string>

#include "bridge/java/JavaValue.h"

namespace bridge::java {

class JavaObject : public std::enable_shared_from_this<JavaObject> {
 public:
  explicit JavaObject(std::string className) : className_(std::move(className)) {}
  virtual ~JavaObject() = default;
  const std::string& ClassName() const { return className_; }

  // Calls an instance method; unknown methods answer null (and are recorded all the same).
  JavaValue Call(const std::string& method, JavaArgs args = {});

 protected:
  friend class JavaEnv;
  // What the stand-in does for an instance method.
  virtual JavaValue Invoke(const std::string& method, const JavaArgs& args);

 private:
  std::string className_;
};

using JavaObjectPtr = std::shared_ptr<JavaObject>;

class JavaClass {
 public:
  explicit JavaClass(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  // Calls a static method of the class.
  JavaValue CallStatic(const std::string& method, JavaArgs args = {}) const;
  // Reads a static field of the class.
  JavaValue GetStatic(const std::string& field) const;
  // Makes an object of the class with the constructor taking these arguments (recorded as the
  // static call "<init>"); null when the class has no stand-in or refuses the arguments.
  JavaObjectPtr New(JavaArgs args = {}) const;

 private:
  std::string name_;
};

}  // namespace bridge::java
