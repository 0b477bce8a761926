// Stand-in for org.json.JSONObject, the object the analytics clients take properties in: made
// from JSON text (new JSONObject(text)), its "toString" answers the text again, members in order.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kJsonObjectClass = "org.json.JSONObject";

class JsonObject : public java::JavaObject {
 public:
  explicit JsonObject(nlohmann::ordered_json value)
      : JavaObject(kJsonObjectClass), value_(std::move(value)) {}
  const nlohmann::ordered_json& Value() const { return value_; }
  // The members of a JSONObject argument; null for a null or another kind of argument.
  static nlohmann::ordered_json Of(const java::JavaValue& argument);

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  nlohmann::ordered_json value_;
};

class JsonObjectStandin : public java::JavaClassStandin {
 public:
  // new JSONObject(text): text that is no JSON object throws in Java, which gives null here.
  java::JavaObjectPtr Construct(const java::JavaArgs& args) override;
};

}  // namespace bridge::standin
