/*
 * Converts a variant-held value to the type a caller asks for, without throwing on a mismatch. A
 * kind that doesn't fit gives false, 0, empty text or null.
 */
#include "bridge/java/JavaValue.h"

#include "bridge/java/JavaObject.h"

namespace bridge::java {

bool JavaValue::AsBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  // Numbers are true when their whole part is not zero, so 0.5 reads as false; text, objects and
  // null are false too.
  return AsLong() != 0;
}

int64_t JavaValue::AsLong() const {
  if (auto* i = std::get_if<int32_t>(&v_)) return *i;
  if (auto* l = std::get_if<int64_t>(&v_)) return *l;
  // The cast drops the fraction towards zero: -2.7 gives -2.
  if (auto* d = std::get_if<double>(&v_)) return static_cast<int64_t>(*d);
  if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
  return 0;
}

double JavaValue::AsDouble() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  return static_cast<double>(AsLong());
}

std::string JavaValue::AsString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  return "";
}

std::shared_ptr<JavaObject> JavaValue::AsObject() const {
  if (auto* o = std::get_if<std::shared_ptr<JavaObject>>(&v_)) return *o;
  return nullptr;
}

std::string JavaValue::Describe() const {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    // The suffix tells the two integer kinds apart: 150 against 150L.
    std::string operator()(int64_t l) const { return std::to_string(l) + "L"; }
    std::string operator()(double d) const { return std::to_string(d); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const std::shared_ptr<JavaObject>& o) const {
      return o ? "<" + o->ClassName() + ">" : "null";
    }
  };
  return std::visit(V{}, v_);
}

bool JavaValue::operator==(const JavaValue& o) const {
  // The kind must match first, so an int32 1 differs from an int64 1; objects are equal only when
  // they are the same instance.
  return v_ == o.v_;
}

}  // namespace bridge::java
