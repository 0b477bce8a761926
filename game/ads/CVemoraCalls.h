// The ad controller's calls that the panels make (interstitial page, native ad). Each reaches
// CVemora once the ad controller has that member; until then the call is skipped.
#pragma once

#include <spdlog/spdlog.h>

#include <string>

#include "game/ads/CVemora.h"

namespace cvemora_calls {

template <class V = CVemora>
void ShowIntersPage(const std::string& scene) {
  if constexpr (requires(V * v) { v->OnShowIntersPage(scene); }) {
    if (V::instance) V::instance->OnShowIntersPage(scene);
  } else {
    spdlog::debug("interstitial page {} skipped: the ad controller has no OnShowIntersPage", scene);
  }
}

template <class V = CVemora>
void ShowNative() {
  if constexpr (requires(V * v) { v->ShowNativeAd(); })
    if (V::instance) V::instance->ShowNativeAd();
}

// Hides a native ad that is showing and preloads the next one.
template <class V = CVemora>
void HideShownNative() {
  if constexpr (requires(V * v) {
                  bool(v->nativeIsShowed);
                  v->HideNative();
                  v->LoadNativeAd();
                }) {
    if (!V::instance || !V::instance->nativeIsShowed) return;
    V::instance->HideNative();
    V::instance->LoadNativeAd();
  }
}

}  // namespace cvemora_calls
