#include "game/ads/CommonUtils.h"

#include "bridge/java/JavaObject.h"
#include "game/ads/AndroidManager.h"

namespace ORBSDK {

void CommonUtils::Vibrator(int64_t millisecond) {
  bridge::java::JavaClass(kJavaClass)
      .CallStatic("vibrator", {AndroidManager::GetContext(), millisecond});
}

}  // namespace ORBSDK
