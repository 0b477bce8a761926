/*
 * Wraps parsed JSON objects so that they can pass as Java arguments; Construct parses the text,
 * and Of unwraps the members on the receiving side.
 */
#include "bridge/standin/JsonObjectStandin.h"

namespace bridge::standin {

nlohmann::ordered_json JsonObject::Of(const java::JavaValue& argument) {
  auto object = std::dynamic_pointer_cast<JsonObject>(argument.AsObject());
  // A default json is null, so callers test is_object() before merging.
  return object ? object->Value() : nlohmann::ordered_json();
}

java::JavaValue JsonObject::Invoke(const std::string& method, const java::JavaArgs&) {
  if (method == "toString") return java::JavaValue(value_.dump());
  if (method == "length") return java::JavaValue(static_cast<int32_t>(value_.size()));
  return {};
}

java::JavaObjectPtr JsonObjectStandin::Construct(const java::JavaArgs& args) {
  if (args.size() != 1) return nullptr;
  // With exceptions off, bad text yields a discarded value; arrays and bare numbers parse but are
  // refused below.
  nlohmann::ordered_json value =
      nlohmann::ordered_json::parse(args.front().AsString(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return nullptr;
  return std::make_shared<JsonObject>(std::move(value));
}

}  // namespace bridge::standin
