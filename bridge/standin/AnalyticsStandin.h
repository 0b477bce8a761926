// Stand-in for com.vemora.analytics.Analytics: its static "instance" gives the object whose calls
// the bridge records (attribution and analytics events).
#pragma once

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kAnalyticsClass = "com.vemora.analytics.Analytics";

class AnalyticsStandin : public java::JavaClassStandin {
 public:
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;

 private:
  java::JavaObjectPtr instance_;
};

}  // namespace bridge::standin
