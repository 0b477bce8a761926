// A value passed to or returned from a Java-style call: null, a boxed primitive, a text or an
// object reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace bridge::java {

class JavaObject;

class JavaValue {
 public:
  using Storage = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                               std::shared_ptr<JavaObject>>;
  JavaValue() = default;
  JavaValue(bool v) : v_(v) {}
  JavaValue(int32_t v) : v_(v) {}
  JavaValue(int64_t v) : v_(v) {}
  JavaValue(double v) : v_(v) {}
  JavaValue(float v) : v_(static_cast<double>(v)) {}
  JavaValue(std::string v) : v_(std::move(v)) {}
  JavaValue(const char* v) : v_(std::string(v)) {}
  JavaValue(std::shared_ptr<JavaObject> v) : v_(std::move(v)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool AsBool() const;
  int64_t AsLong() const;
  double AsDouble() const;
  // Text of a string value; "" for null and other kinds.
  std::string AsString() const;
  std::shared_ptr<JavaObject> AsObject() const;
  const Storage& Raw() const { return v_; }
  // A readable form for logs and test failures: "null", "true", "150L", "\"text\"", "<Class>".
  std::string Describe() const;

  bool operator==(const JavaValue& o) const;

 private:
  Storage v_;
};

using JavaArgs = std::vector<JavaValue>;

}  // namespace bridge::java
