// Holds the running Android activity that most calls into the Android libraries pass along.
#pragma once

#include "bridge/java/JavaObject.h"

namespace ORBSDK {

class AndroidManager {
 public:
  // The running activity, read once when first asked for in a run and kept.
  static bridge::java::JavaObjectPtr currentlyActivity();
  // The application context, asked of the activity each time.
  static bridge::java::JavaObjectPtr GetContext();
};

}  // namespace ORBSDK
