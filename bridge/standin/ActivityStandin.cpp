#include "bridge/standin/ActivityStandin.h"

namespace bridge::standin {

java::JavaValue ActivityObject::Invoke(const std::string& method, const java::JavaArgs&) {
  if (method == "getApplicationContext") {
    if (!context_) context_ = std::make_shared<java::JavaObject>(kContextClass);
    return context_;
  }
  return {};
}

java::JavaValue PlayerClassStandin::GetStatic(const std::string& field) {
  if (field == "currentActivity") {
    if (!activity_) activity_ = std::make_shared<ActivityObject>();
    return activity_;
  }
  return {};
}

}  // namespace bridge::standin
