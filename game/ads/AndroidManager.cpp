/*
 * Reads the activity from a static Java field and keeps it under a fixed key; the context getter
 * starts from that kept activity and returns null when there is none.
 */
#include "game/ads/AndroidManager.h"

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/ActivityStandin.h"

namespace ORBSDK {

bridge::java::JavaObjectPtr AndroidManager::currentlyActivity() {
  return bridge::java::JavaEnv::Get().Keep("currentActivity", [] {
    return bridge::java::JavaClass(bridge::standin::kPlayerClass)
        .GetStatic("currentActivity")
        .AsObject();
  });
}

bridge::java::JavaObjectPtr AndroidManager::GetContext() {
  auto activity = currentlyActivity();
  if (!activity) return nullptr;
  return activity->Call("getApplicationContext").AsObject();
}

}  // namespace ORBSDK
