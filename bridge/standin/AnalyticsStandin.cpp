#include "bridge/standin/AnalyticsStandin.h"

namespace bridge::standin {

java::JavaValue AnalyticsStandin::InvokeStatic(const std::string& method, const java::JavaArgs&) {
  if (method != "instance") return {};
  if (!instance_) instance_ = std::make_shared<java::JavaObject>(kAnalyticsClass);
  return instance_;
}

}  // namespace bridge::standin
