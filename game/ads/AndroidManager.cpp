#include "game/ads/AndroidManager.h"

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"

namespace ORBSDK {

bridge::java::JavaObjectPtr AndroidManager::currentlyActivity() {
  // Cached per run on the Java side, which is torn down with the App.
  return bridge::java::JavaClass(bridge::standin::kPlayerClass)
      .GetStatic("currentActivity")
      .AsObject();
}

bridge::java::JavaObjectPtr AndroidManager::GetContext() {
  auto activity = currentlyActivity();
  if (!activity) return nullptr;
  return activity->Call("getApplicationContext").AsObject();
}

}  // namespace ORBSDK
