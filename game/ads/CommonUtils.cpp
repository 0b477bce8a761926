#include "game/ads/CommonUtils.h"

#include "bridge/java/JavaObject.h"
#include "game/ads/AndroidManager.h"

namespace ORBSDK {

void CommonUtils::Vibrator(int64_t millisecond) {
  bridge::java::JavaClass(kJavaClass)
      .CallStatic("vibrator", {AndroidManager::GetContext(), millisecond});
}

std::string CommonUtils::GetVerName() {
  return bridge::java::JavaClass(kJavaClass)
      .CallStatic("getVerName", {AndroidManager::GetContext()})
      .AsString();
}

int32_t CommonUtils::GetVerCode() {
  return static_cast<int32_t>(bridge::java::JavaClass(kJavaClass)
                                  .CallStatic("getVersionCode", {AndroidManager::GetContext()})
                                  .AsLong());
}

}  // namespace ORBSDK
